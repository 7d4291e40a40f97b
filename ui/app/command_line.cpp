/*
 * Scans the arguments twice, first for the screenshot folder and then for a startup file, so the
 * folder's name is known and can be skipped wherever the flag stands.
 */
#include "ui/app/command_line.h"

namespace vx {

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  const std::string* folder_arg = nullptr;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--smoke-screenshots") {
      folder_arg = &args[i + 1];
      cl.screenshot_dir = std::filesystem::path(*folder_arg);
      break;
    }
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.empty() || a[0] == '-') continue;
    if (folder_arg && a == *folder_arg) continue;
    // With an error code the check does not throw: a path that cannot be examined counts as no
    // file.
    std::error_code ec;
    if (std::filesystem::is_regular_file(a, ec)) {
      cl.startup_file = std::filesystem::path(a);
      break;
    }
  }
  return cl;
}

}  // namespace vx
