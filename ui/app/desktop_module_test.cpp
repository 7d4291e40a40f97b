#include "ui/app/desktop_module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vx {
namespace {

std::filesystem::path beside_tests(const char* name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

// The program starts without GTK: its libraries (and theirs) hold none of GTK's, and the
// module that has them is loaded by the first call of a service, not before.
TEST(DesktopModule, TheProgramLoadsGtkOnlyOnFirstUse) {
  const std::string libraries = command_output("ldd " + beside_tests("vexlen").string());
  ASSERT_NE(libraries.find("libSDL2"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libgtk-3"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libgdk-3"), std::string::npos) << libraries;

  const auto module = beside_tests(DESKTOP_MODULE_NAME);
  ASSERT_TRUE(std::filesystem::exists(module));
  // In a child of its own: GTK, once started (under Xvfb), keeps allocations to the end that
  // the leak checker would report at exit, and _exit skips that check.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Desktop desktop = desktop_on_demand(nullptr, module);
    if (::dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD)) _exit(2);
    (void)desktop.clipboard_text();  // no display, or an empty clipboard: either answers
    _exit(::dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD) ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "the module was loaded before a service was asked for";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "asking for a service did not load the module";
}

// A module that is missing answers nothing to every service instead of failing the program.
TEST(DesktopModule, AMissingModuleAnswersNothing) {
  Desktop desktop = desktop_on_demand(nullptr, "/nonexistent/" + std::string(DESKTOP_MODULE_NAME));
  EXPECT_EQ(desktop.open_file(FileDialogRequest{}), std::nullopt);
  EXPECT_EQ(desktop.save_file(FileDialogRequest{}), std::nullopt);
  EXPECT_EQ(desktop.pick_folder(FileDialogRequest{}), std::nullopt);
  EXPECT_FALSE(desktop.clipboard_image());
  EXPECT_EQ(desktop.clipboard_text(), std::nullopt);
}

}  // namespace
}  // namespace vx
