/*
 * Maintains balloon groups on a page and copies one element's look to others of its kind across
 * the book. A group exists only as a join_id shared by elements, so merging rewrites ids and
 * unlinking rescans the page to count who is left. Locks bar an element from being linked directly
 * or restyled, but not from following its group.
 */
#include "core/model/joins.h"

#include <map>
#include <string>

#include "core/model/project.h"
#include "core/model/unicode_text.h"

namespace vx {

bool can_link_balloon(const ComicElement& e) {
  return e.kind == ElementKind::Balloon && !e.bubble_asset_id && !e.is_locked;
}

namespace {

// Members of a group count whether locked or not.
bool in_group(const ComicElement& e, const Uuid& group) {
  // Using can_link_balloon here would leave a locked member behind when its group merges.
  return e.kind == ElementKind::Balloon && !e.bubble_asset_id && e.join_id == group;
}

ComicElement* find_element(ComicPage& page, const Uuid& id) {
  for (auto& e : page.elements)
    if (e.id == id) return &e;
  return nullptr;
}

}  // namespace

void link_balloon(ComicPage& page, const Uuid& element_id, const std::optional<Uuid>& target) {
  ComicElement* source = find_element(page, element_id);
  if (!source || !can_link_balloon(*source)) return;
  // Copied because the merge loop and the reset below overwrite the source's own join_id while the
  // old value is still needed.
  const std::optional<Uuid> old_group = source->join_id;
  if (target) {
    if (*target == element_id) return;
    ComicElement* other = find_element(page, *target);
    if (!other || !can_link_balloon(*other)) return;
    // If the source is in G1 and the target in G2, all of G1 becomes G2; if the target has no
    // group, G1 is kept and nobody else changes.
    Uuid shared = other->join_id ? *other->join_id : old_group ? *old_group : Uuid::create();
    if (old_group && *old_group != shared)
      for (auto& e : page.elements)
        if (in_group(e, *old_group)) e.join_id = shared;
    source->join_id = shared;
    other->join_id = shared;
    return;
  }
  // Cleared before the count, so that the source is not counted as a remaining member.
  source->join_id.reset();
  if (!old_group) return;
  ComicElement* last = nullptr;
  size_t remaining = 0;
  for (auto& e : page.elements)
    if (in_group(e, *old_group)) {
      last = &e;
      ++remaining;
    }
  if (remaining == 1) last->join_id.reset();  // no group of one balloon
}

size_t ComicProject::apply_style_to_matching(const Uuid& element_id, const std::optional<std::string>& speaker) {
  const ComicElement* found = nullptr;
  for (const auto& page : pages) {
    for (const auto& e : page.elements)
      if (e.id == element_id) {
        found = &e;
        break;
      }
    if (found) break;
  }
  if (!found) return 0;
  const ComicElement source = *found;  // a copy: the loop below writes into the same lists

  std::map<Uuid, std::string> speaker_of;
  if (speaker)
    for (const auto& beat : script)
      if (beat.speaker) speaker_of[beat.id] = std::string(trim_unicode(*beat.speaker));  // later beats win

  size_t count = 0;
  for (auto& page : pages)
    for (auto& e : page.elements) {
      if (e.id == source.id || e.kind != source.kind || e.is_locked) continue;
      if (speaker) {
        if (!e.script_id) continue;
        auto it = speaker_of.find(*e.script_id);
        // Only the script's speakers were trimmed, so the caller's name must match exactly, case
        // included. Beats without a speaker have no entry and match nothing, not even an empty
        // name.
        if (it == speaker_of.end() || it->second != *speaker) continue;
      }
      e.fill_hex = source.fill_hex;
      e.stroke_hex = source.stroke_hex;
      e.text_hex = source.text_hex;
      e.font_size = source.font_size;
      e.line_height_multiplier = source.line_height_multiplier;
      e.balloon_shape = source.balloon_shape;
      e.hides_tail = source.hides_tail;
      // A source without typography leaves the target's in place, and the target still counts as
      // changed.
      if (source.typography) e.typography = source.typography;
      ++count;
    }
  return count;
}

}  // namespace vx
