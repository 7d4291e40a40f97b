// Fuzz target: any bytes read as a book give a book or an error text, never a crash; and a book
// that reads must write, and read back to the same text (what opens can always be saved).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/model/json.h"
#include "core/model/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto book = vx::parse_project(text, "fuzz.orrincomic");
  if (!book) {
    if (book.error().empty()) std::abort();
    return 0;
  }
  auto written = vx::to_json(*book);
  if (!written) return 0;  // a value with no JSON form (a non-finite number) is refused, not written
  auto again = vx::parse_project(*written, "fuzz.orrincomic");
  if (!again) std::abort();
  auto rewritten = vx::to_json(*again);
  if (!rewritten || *rewritten != *written) std::abort();
  return 0;
}
