// core/model/shared_text.h: a large immutable text (base64 picture data) shared between copies.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace vx {

// Copying shares one buffer, so cloning a book for undo or a worker copies pointers, not
// megabytes. The text never changes in place: setting a new picture replaces the buffer,
// so copies keep exact value semantics.
struct SharedText {
  std::shared_ptr<const std::string> buffer;  // null reads as the empty text

  SharedText() = default;
  SharedText(std::string text) : buffer(std::make_shared<const std::string>(std::move(text))) {}
  SharedText(const char* text) : SharedText(std::string(text)) {}

  const std::string& str() const {
    static const std::string EMPTY;
    return buffer ? *buffer : EMPTY;
  }
  std::string_view view() const { return str(); }
  bool empty() const { return str().empty(); }
  size_t size() const { return str().size(); }
  bool operator==(const SharedText& o) const { return buffer == o.buffer || str() == o.str(); }
  bool operator==(std::string_view o) const { return str() == o; }
  bool operator==(const char* o) const { return str() == o; }
};

}  // namespace vx
