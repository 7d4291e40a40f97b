// core/model/joins.h: joined balloon groups on a page. Balloons of one group share a joinId
// and are drawn with connecting bands. Matching styles across the book is
// ComicProject::apply_style_to_matching (project.h, defined in joins.cpp).
#pragma once
#include <optional>

#include "core/model/page.h"
#include "core/model/uuid.h"

namespace vx {

// Only plain, unlocked balloons (no catalogue picture) can be linked or unlinked.
bool can_link_balloon(const ComicElement& element);

// With a target on the same page: joins the element, its whole old group and the target into
// the target's group (or the element's, or a fresh one). Without: takes the element out of
// its group, dissolving a group that would be left with one balloon. Anything refused
// (unknown ids, the element itself, a caption, a locked or picture balloon) changes nothing.
void link_balloon(ComicPage& page, const Uuid& element_id, const std::optional<Uuid>& target);

}  // namespace vx
