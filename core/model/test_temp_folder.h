// core/model/test_temp_folder.h: a fresh folder per test, removed afterwards (tests only).
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/uuid.h"

namespace vx {

// Owns one folder for the life of a test: the constructor creates it and the destructor removes it
// with its contents, also when the test returns early.
struct TempFolder {
  std::filesystem::path path;

  TempFolder() {
    const char* base = std::getenv("VX_TEST_TMP");
    // An unset or empty VX_TEST_TMP falls back to the system's temporary folder. The random id
    // keeps tests that run at the same time apart.
    path = std::filesystem::path(base && *base ? base : std::filesystem::temp_directory_path().string()) /
           ("vx-" + Uuid::create().to_string());
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code form reports a failed removal in ec, where the plain form would throw out of
    // a destructor.
    std::filesystem::remove_all(path, ec);
  }
  // A copy would remove the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path operator/(std::string_view name) const { return path / name; }

  // File names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

inline std::string read_file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file_bytes(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vx
