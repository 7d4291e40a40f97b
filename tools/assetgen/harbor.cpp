#include "tools/assetgen/scenes.h"

namespace vxgen {

Bytes harbor_spread(int which) {
  Canvas c(HARBOR_W, HARBOR_H);
  set(c.cr, hex(which ? 0x223355 : 0xFF9955));
  cairo_paint(c.cr);
  return encode_webp(c.surface, 90);
}

}  // namespace vxgen
