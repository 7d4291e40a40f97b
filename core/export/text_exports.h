// core/export/text_exports.h: the exports written as text: vector SVG pages and the script.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/model/page.h"
#include "core/model/script_beat.h"

namespace vx {

// "&" "<" ">" and '"' as entities, in that order; apostrophes are kept.
std::string xml_escape(std::string_view text);

// One page as an SVG document built from its records (no raster).
std::string page_svg(const ComicPage& page);

// "# title", an empty line, then one "[TYPE] speaker: content" line per beat.
std::string script_text(std::string_view title, const std::vector<ScriptBeat>& script);

// Shortest decimal that reads back in the value's width, never with an exponent, and without
// a decimal point for whole numbers: 612, 0.5, 18.75, -3.
std::string svg_number(double v);
std::string svg_number(float v);

}  // namespace vx
