// core/model/page.h: one page of a book and the operations that make pages.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/cow_vector.h"
#include "core/model/element.h"
#include "core/model/geometry.h"
#include "core/model/guides.h"
#include "core/model/json_table.h"
#include "core/model/layer.h"
#include "core/model/panel.h"
#include "core/model/placed_image.h"
#include "core/model/shared_text.h"
#include "core/model/uuid.h"

namespace vx {

// ---- Records ----

struct PaperGradient {
  std::string top;     // colour text at the top edge
  std::string bottom;  // colour text at the bottom edge
  bool operator==(const PaperGradient&) const = default;
};

struct ComicPage {
  Uuid id;
  std::string name;
  double width = 0, height = 0;     // page units as stored: allocate with bounded_page_size()
  double bleed = 0;                 // page units
  std::string background_hex = "#F3ECD9";
  std::optional<PaperGradient> paper_gradient;
  std::optional<std::string> background_asset_name;  // selects a built-in background at load
  std::vector<ComicPlacedImage> placed_images;       // drawn first to last
  bool clips_ink = false;           // every layer clipped to the panels
  PerspectiveConfig perspective = PerspectiveConfig::create_default();
  ReferenceGuide reference_guide = ReferenceGuide::create_default();
  // Shared with the page's copies (undo snapshots) until changed.
  CowVector<ComicPanel> panels;       // drawn first to last
  std::vector<ComicLayer> layers;     // bottom first
  CowVector<ComicElement> elements;   // drawn first to last
  // In memory only, never written: the encoded (PNG) bytes of the built-in background that
  // background_asset_name selects; attached by loading and the sample books.
  std::optional<SharedText> background_image;

  // A blank 768 x 1152 page named "Page {number}" with layers Sketch, Color, Inks.
  static ComicPage create(uint64_t number);
  // A deep copy named "{} Copy" with fresh ids for the page, its panels, pictures, layers and
  // elements; pictures follow their panel's copy. Strokes, fills and links keep their ids.
  ComicPage duplicate() const;
  bool operator==(const ComicPage&) const = default;
};

// ---- Page edits: an index out of range changes nothing ----

// Adds a layer named after its kind and the new layer count ("Ink 4") on top; returns its index.
size_t add_layer(ComicPage& page, LayerKind kind);
// Inserts a copy of layer `index` directly above it; returns the copy's index.
std::optional<size_t> duplicate_layer(ComicPage& page, size_t index);
// Inserts a copy of page `index` directly after it; returns the copy's index.
std::optional<size_t> duplicate_page(std::vector<ComicPage>& pages, size_t index);

// ---- Bounded use of stored values ----

// Page geometry is kept as read; code that allocates or loops over the page's area takes
// this: each side finite and within 1..MAX_PAGE_UNITS (not-a-number gives the new-page size).
inline constexpr double MAX_PAGE_UNITS = 14400;  // 200 inches
CanvasSize bounded_page_size(const ComicPage& page);

// ---- JSON key tables ----

template <class V, RecordOf<PaperGradient> G> void json_fields(V& v, G& g) {
  v.required("top", g.top);
  v.required("bottom", g.bottom);
}
constexpr const char* json_record_name(const PaperGradient*) { return "PaperGradient"; }

// background_image is not in the table: it is never written and reads as none.
template <class V, RecordOf<ComicPage> P> void json_fields(V& v, P& p) {
  v.required("id", p.id);
  v.required("name", p.name);
  v.required("width", p.width);
  v.required("height", p.height);
  v.defaulted("bleed", p.bleed, 0.0);
  v.defaulted("backgroundHex", p.background_hex, "#F3ECD9");
  v.optional_tail("paperGradient", p.paper_gradient);
  v.optional_tail("backgroundAssetName", p.background_asset_name);
  v.defaulted("placedImages", p.placed_images, std::vector<ComicPlacedImage>{});
  v.defaulted("clipsInk", p.clips_ink, false);
  v.defaulted("perspective", p.perspective, PerspectiveConfig::create_default());
  v.defaulted("referenceGuide", p.reference_guide, ReferenceGuide::create_default());
  v.defaulted("panels", p.panels, std::vector<ComicPanel>{});
  v.defaulted("layers", p.layers, std::vector<ComicLayer>{});
  v.defaulted("elements", p.elements, std::vector<ComicElement>{});
}
constexpr const char* json_record_name(const ComicPage*) { return "ComicPage"; }

}  // namespace vx
