// ui/windows/reader_view.h: where the reader puts the pages it shows.
#pragma once
#include <cstddef>
#include <vector>

#include "core/model/project.h"

namespace vx {

// One page the reader draws: its index and its rectangle in screen points.
struct ReaderPageRect {
  size_t page_index = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const ReaderPageRect&) const = default;
};

// The pages shown, left to right: the current page, the next one beside it in a spread, the
// two swapped for right-to-left books. An index past the book's end is still listed.
std::vector<size_t> reader_pages_shown(size_t current, bool two_up, size_t page_count, bool rtl);

// The rectangles of the shown pages that exist, each scaled to fit its share of the area
// (0.15 to 2.0 times its size), meeting in the middle with a gap of 16 points.
std::vector<ReaderPageRect> reader_page_rects(const ComicProject& book, size_t current, bool two_up,
                                              float x0, float y0, float x1, float y1);

}  // namespace vx
