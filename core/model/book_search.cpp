// ComicProject::matches_search: the bookshelf's search field.
#include <string>

#include "core/model/project.h"
#include "core/model/unicode_text.h"

namespace vx {

bool ComicProject::matches_search(std::string_view query) const {
  std::string needle = unicode_lower(trim_unicode(query));
  if (needle.empty()) return true;
  // Texts are lowered as they stand, not trimmed; ids, colours and picture data are not searched.
  auto hit = [&](std::string_view text) { return unicode_lower(text).find(needle) != std::string::npos; };
  if (hit(title)) return true;
  for (const auto& beat : script)
    if (hit(beat.content) || (beat.speaker && hit(*beat.speaker))) return true;
  for (const auto& page : pages) {
    if (hit(page.name)) return true;
    for (const auto& e : page.elements)
      if (hit(e.text)) return true;
    for (const auto& layer : page.layers)
      if (hit(layer.name)) return true;
  }
  return false;
}

}  // namespace vx
