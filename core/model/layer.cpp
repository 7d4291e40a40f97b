/*
 * Names layer kinds, makes and copies layers, and turns a stored opacity into one fit for drawing.
 */
#include "core/model/layer.h"

#include <algorithm>
#include <cmath>

namespace vx {

std::string_view layer_kind_label(LayerKind kind) {
  switch (kind) {
    case LayerKind::Sketch: return "Sketch";
    case LayerKind::Ink: return "Ink";
    case LayerKind::Color: return "Color";
    case LayerKind::Lettering: return "Lettering";
  }
  // Reached only by a value outside the enumeration, such as a cast integer.
  return "Layer";
}

ComicLayer ComicLayer::create(std::string name, LayerKind kind) {
  ComicLayer l;
  l.id = Uuid::create();
  l.name = std::move(name);
  l.kind = kind;
  return l;
}

ComicLayer ComicLayer::duplicate() const {
  ComicLayer copy = *this;  // the picture buffer is shared, never changed in place
  copy.id = Uuid::create();
  copy.name += " Copy";
  copy.is_locked = false;
  return copy;
}

double drawn_opacity(const ComicLayer& layer) {
  // NaN is tested first because clamp's comparisons are all false for it and would hand it back.
  return std::isnan(layer.opacity) ? 0.0 : std::clamp(layer.opacity, 0.0, 1.0);
}

}  // namespace vx
