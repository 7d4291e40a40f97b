#include "tools/assetgen/scenes.h"

namespace vxgen {

Bytes app_icon() {
  Canvas c(ICON_SIZE, ICON_SIZE);
  rounded_rect(c.cr, 40, 40, 944, 944, 200);
  set(c.cr, hex(0x17263C));
  cairo_fill(c.cr);
  return encode_png(c.surface, true);
}

}  // namespace vxgen
