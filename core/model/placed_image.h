// core/model/placed_image.h: a picture put onto a page, kept as base64 of its file bytes.
#pragma once
#include <optional>

#include "core/model/geometry.h"
#include "core/model/json_table.h"
#include "core/model/shared_text.h"
#include "core/model/uuid.h"

namespace vx {

// Made by the import and paste actions; the model has no constructor of its own for it.
struct ComicPlacedImage {
  Uuid id;
  SharedText data_b64;            // base64 picture file; checked only when drawn
  CanvasRect frame;               // its own box, page units
  double opacity = 1;             // stored as read; drawn clamped to 0..1
  std::optional<Uuid> panel_id;   // drawn into (and clipped to) this panel while it exists
  double zoom = 1;                // on top of the fit; drawn clamped to 0.2..5
  double pan_x = 0, pan_y = 0;    // shift from the box centre, page units
  bool operator==(const ComicPlacedImage&) const = default;
};

// The values drawing uses: stored values are kept as read, these bound them.
double drawn_opacity(const ComicPlacedImage& img);  // 0..1, not-a-number gives 0
double drawn_zoom(const ComicPlacedImage& img);     // 0.2..5, not-a-number gives 1

template <class V, RecordOf<ComicPlacedImage> I> void json_fields(V& v, I& i) {
  v.required("id", i.id);
  v.required("dataB64", i.data_b64);
  v.required("frame", i.frame);
  v.defaulted("opacity", i.opacity, 1.0);
  v.optional_tail("panelId", i.panel_id);
  v.defaulted("zoom", i.zoom, 1.0);
  v.defaulted("panX", i.pan_x, 0.0);
  v.defaulted("panY", i.pan_y, 0.0);
}
constexpr const char* json_record_name(const ComicPlacedImage*) { return "ComicPlacedImage"; }

}  // namespace vx
