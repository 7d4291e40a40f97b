// ui/app/command_line.h: what the command line asks for at start.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vx {

struct CommandLine {
  std::optional<std::filesystem::path> screenshot_dir;  // after the first "--smoke-screenshots"
  std::optional<std::filesystem::path> startup_file;    // first existing regular file named
};

// `args` holds the program name first.
CommandLine parse_command_line(const std::vector<std::string>& args);

}  // namespace vx
