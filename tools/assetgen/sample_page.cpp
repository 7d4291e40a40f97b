#include "tools/assetgen/scenes.h"

namespace vxgen {

Bytes sample_comic_page() {
  Canvas c(SAMPLE_PAGE_W, SAMPLE_PAGE_H);
  set(c.cr, hex(0xF7F2E6));
  cairo_paint(c.cr);
  return encode_png(c.surface, false);
}

}  // namespace vxgen
