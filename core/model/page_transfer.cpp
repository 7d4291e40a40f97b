// ComicProject::append_page_from: copying a page from a book on the shelf into the open book.
#include <map>
#include <vector>

#include "core/model/project.h"

namespace vx {

void ComicProject::append_page_from(const ComicProject& source, const Uuid& page_id) {
  const ComicPage* found = nullptr;
  for (const auto& page : source.pages)
    if (page.id == page_id) {
      found = &page;
      break;
    }
  if (!found) return;
  // Everything is read from the source before this book changes: the source may be this
  // very book, whose lists the appends below would move.
  ComicPage copy = found->duplicate();
  std::vector<ScriptBeat> clones;
  std::map<Uuid, Uuid> clone_of;
  for (const auto& beat : source.script) {
    bool linked = false;
    for (const auto& e : copy.elements) linked = linked || e.script_id == beat.id;
    if (!linked) continue;
    ScriptBeat clone = beat;
    clone.id = Uuid::create();
    clone.is_placed = true;
    clone_of.emplace(beat.id, clone.id);  // of equal ids the first beat wins, as lookups do
    clones.push_back(std::move(clone));
  }
  for (auto& e : copy.elements) {
    if (!e.script_id) continue;
    auto it = clone_of.find(*e.script_id);
    if (it != clone_of.end()) e.script_id = it->second;
    else e.script_id.reset();  // a link to a beat the source does not hold
  }
  script.insert(script.end(), std::make_move_iterator(clones.begin()), std::make_move_iterator(clones.end()));
  pages.push_back(std::move(copy));
  updated_at = Timestamp::now();
}

}  // namespace vx
