// core/model/sample_books.h: the two example books, built in memory with fresh ids and the
// current time on every call. Their built-in backgrounds come attached.
#pragma once
#include "core/model/project.h"

namespace vx {

// Two pages: "Rooftop Test" on the sample-page picture with three elements, and "Next Page".
ComicProject build_aerolark_sample();
// Four pages "01" to "04" on the harbor pictures, one or two balloons each, ten beats.
ComicProject build_last_delivery_sample();

}  // namespace vx
