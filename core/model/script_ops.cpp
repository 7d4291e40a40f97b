/*
 * Turns script text into beats and keeps beats and page elements tied together through script_id.
 * Import splits the text into lines, parses each one and drops repeats. Placing makes an element
 * from a beat, and syncing later pushes the beat's text to its elements and works out is_placed
 * again. Import and placing stamp updated_at only when they add something; syncing never touches
 * it.
 */
#include "core/model/script_ops.h"

#include <algorithm>
#include <unordered_set>

#include "core/model/project.h"
#include "core/model/unicode_text.h"

namespace vx {

ElementKind element_kind_for_beat(BeatType type) {
  switch (type) {
    case BeatType::Dialogue: return ElementKind::Balloon;
    case BeatType::SoundEffect: return ElementKind::SoundEffect;
    default: return ElementKind::Caption;
  }
}

namespace {

// Bytes of multi-byte UTF-8 characters fall outside these ranges and pass unchanged, so text stays
// valid.
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Counted in bytes: a name made of two-byte letters such as é may have 12 of them.
constexpr size_t MAX_SPEAKER_BYTES = 24;

// Beats count as repeats when type and content agree, ASCII letters compared without case.
std::string duplicate_key(BeatType type, std::string_view content) {
  // The leading digit keeps types apart: dialogue "Hello" gives "2hello", a caption "3hello". The
  // speaker is not part of the key.
  std::string key(1, static_cast<char>('0' + static_cast<int>(type)));
  for (char c : content) key += ascii_lower(c);
  return key;
}

}  // namespace

std::optional<ScriptLine> parse_script_line(std::string_view raw) {
  std::string_view line = trim_unicode(raw);
  if (line.empty() || line.front() == '#') return std::nullopt;
  // "PAGE" alone is too short for this test and ends up as a panel, while "Page: one" has a colon
  // in fifth place and becomes dialogue.
  if (line.size() >= 5) {
    std::string head;
    for (char c : line.substr(0, 5)) head += ascii_upper(c);
    if (head == "PAGE ") return std::nullopt;
  }
  // Matched with case, so "Scene: x" is not a heading but a line spoken by "Scene".
  static constexpr std::pair<std::string_view, BeatType> PREFIXES[] = {
      {"SCENE:", BeatType::Scene}, {"PANEL:", BeatType::Panel},
      {"SFX:", BeatType::SoundEffect}, {"CAPTION:", BeatType::Caption}};
  ScriptLine out;
  bool found = false;
  for (auto [prefix, type] : PREFIXES)
    if (line.starts_with(prefix)) {
      out.type = type;
      out.content = std::string(trim_unicode(line.substr(prefix.size())));
      found = true;
      break;
    }
  if (!found) {
    // Only the first colon splits, so "Mira: Wait: for me!" keeps the second one in its content.
    // No colon, an empty name or one that is too long makes the whole line a panel.
    size_t colon = line.find(':');
    std::string_view name = colon == std::string_view::npos ? std::string_view{} : trim_unicode(line.substr(0, colon));
    if (!name.empty() && name.size() <= MAX_SPEAKER_BYTES) {
      out.type = BeatType::Dialogue;
      out.speaker = std::string(name);
      out.content = std::string(trim_unicode(line.substr(colon + 1)));
    } else {
      out.type = BeatType::Panel;
      out.content = std::string(line);
    }
  }
  if (out.content.empty()) return std::nullopt;
  return out;
}

ScriptImportCounts ComicProject::import_script_text(std::string_view text) {
  ScriptImportCounts counts;
  std::unordered_set<std::string> known;
  // Beats already in the book count as seen, so importing the same text again adds nothing.
  for (const auto& beat : script) known.insert(duplicate_key(beat.type, beat.content));
  while (!text.empty()) {
    size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // The npos test is needed: npos + 1 wraps to 0, and the loop would then take the last line
    // again for ever.
    text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto parsed = parse_script_line(line);
    if (!parsed) continue;
    // The key is built before speaker and content are moved out below. insert reports false for a
    // known key, which also catches repeats within the text itself.
    if (!known.insert(duplicate_key(parsed->type, parsed->content)).second) {
      ++counts.duplicates;
      continue;
    }
    script.push_back(ScriptBeat::create(parsed->type, std::move(parsed->speaker), std::move(parsed->content)));
    ++counts.added;
  }
  if (counts.added > 0) updated_at = Timestamp::now();
  return counts;
}

std::optional<Uuid> ComicProject::place_beat(const Uuid& beat_id, size_t page_index) {
  auto beat = std::find_if(script.begin(), script.end(), [&](const ScriptBeat& b) { return b.id == beat_id; });
  if (beat == script.end() || trim_unicode(beat->content).empty()) return std::nullopt;
  // An element already showing the beat wins, wherever it is.
  for (const auto& page : pages)
    for (const auto& e : page.elements)
      if (e.script_id == beat_id) return e.id;
  // Tested only now, so a beat that is already shown returns its element even when page_index is
  // out of range.
  if (page_index >= pages.size()) return std::nullopt;
  ComicPage& page = pages[page_index];

  // Elements fill the panels in order, the rest pile into the last; without panels they
  // stack down the page.
  double x, y;
  const double count = static_cast<double>(page.elements.size());
  if (!page.panels.empty()) {
    // Panels are not empty here, so size() - 1 can't wrap. With 3 elements and 2 panels the index
    // is min(3, 1) = 1.
    const CanvasRect& f = page.panels[std::min(page.elements.size(), page.panels.size() - 1)].frame;
    x = f.origin.x + f.size.width * 0.5;
    // The centre goes 68 below the panel's top, or to its middle when the panel is less than 136
    // high.
    y = std::min(f.origin.y + 68, f.origin.y + f.size.height * 0.5);
  } else {
    x = page.width * 0.5;
    // Centres run 160, 280, 400 and so on. On a page 1152 high the limit is 1062, reached from the
    // ninth element on.
    y = std::min(160 + 120 * count, page.height - 90);
  }
  ComicElement e = ComicElement::create(element_kind_for_beat(beat->type), x, y);
  e.text = beat->content;
  e.script_id = beat_id;
  // Kept inside the page; written so a page size that is not a number still gives 8.
  auto keep_inside = [](double v, double page_side, double side) {
    // A page 200 wide with a balloon 220 wide gives max(8, -28) = 8. The argument order matters:
    // std::max returns its first argument when a comparison with NaN fails, so 8 must come first.
    double hi = std::max(8.0, page_side - side - 8);
    return std::max(8.0, std::min(v, hi));
  };
  e.frame.origin.x = keep_inside(e.frame.origin.x, page.width, e.frame.size.width);
  e.frame.origin.y = keep_inside(e.frame.origin.y, page.height, e.frame.size.height);
  // Read before e is moved into the page.
  Uuid id = e.id;
  page.elements.push_back(std::move(e));
  beat->is_placed = true;
  updated_at = Timestamp::now();
  return id;
}

// A locked element keeps its own text but still counts as a link. The flag is set from what the
// pages hold, so it can also go back to false once the last linked element is gone.
void ComicProject::sync_beat_text(const Uuid& beat_id) {
  auto beat = std::find_if(script.begin(), script.end(), [&](const ScriptBeat& b) { return b.id == beat_id; });
  if (beat == script.end()) return;
  bool linked = false;
  for (auto& page : pages)
    for (auto& e : page.elements)
      if (e.script_id == beat_id) {
        linked = true;
        if (!e.is_locked) e.text = beat->content;
      }
  beat->is_placed = linked;
}

}  // namespace vx
