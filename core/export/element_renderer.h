// core/export/element_renderer.h: one lettering element (balloon, caption, sound effect, plain
// text) drawn onto a page raster: its balloon picture or its shape, tail and box, then its text.
//
// Geometry is single precision, in page units, drawn through element_transform(). Shapes never
// get smaller than 16 x 16 units (the frame grows right and down); the lettering keeps the
// stored frame.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "core/drawing/layer_composite.h"
#include "core/drawing/page_path.h"
#include "core/drawing/page_pixmap.h"
#include "core/export/font_set.h"
#include "core/model/element.h"

namespace vx {

// ---- Drawing ----

// Draws the element onto the raster at `scale` pixels per page unit. Never fails: a picture that
// does not decode or a shape that is not finite is left out, and the lettering is still drawn.
void render_element(PagePixmap& pixmap, const ComicElement& element, float scale,
                    const FontSet& fonts);

// The pixels of a `width` x `height` raster that render_element can change, found without
// drawing (a little more, never less); none when that cannot be told.
std::optional<PixelBox> element_reach(const ComicElement& element, float scale,
                                      const FontSet& fonts, uint32_t width, uint32_t height);

// The pixels of a `width` x `height` raster that stroking and filling `path` under the
// transform with a line `stroke_width` pixels wide can change (a little more, never less); none
// when that cannot be told.
std::optional<PixelBox> path_reach(const PagePath& path, const Affine& to_pixels,
                                   double stroke_width, uint32_t width, uint32_t height);

// The catalogue picture a bubbleAssetId names (first id equal byte for byte), or none.
std::optional<std::span<const uint8_t>> element_balloon_picture(const ComicElement& element);

// ---- Geometry (page units) ----

// The enlarged frame every shape, box and picture uses.
struct ElementBox {
  float x = 0, y = 0;    // the frame's origin
  float w = 16, h = 16;  // max(frame size, 16)
  float cx = 0, cy = 0;  // centre of the enlarged frame

  static ElementBox of(const ComicElement& element);
};

// Rotation by rotationDegrees (clockwise on the page) about the box centre when its size is
// over 0.01 degrees, then the uniform scale.
Affine element_transform(const ComicElement& element, float scale);

// The balloon's outline for its shape.
PagePath balloon_outline(BalloonShape shape, const ElementBox& box);

// The tail triangle from the centre to the tail point; none when hidesTail is set or there is
// no tail point. Only balloons draw it.
std::optional<PagePath> balloon_tail(const ComicElement& element, const ElementBox& box);

// Outline width of a balloon (twice the border, 5 without letter options) and of a caption or
// plain-text box (the border, 2.5 without letter options), in page units.
float balloon_outline_width(const ComicElement& element);
float box_outline_width(const ComicElement& element);

}  // namespace vx
