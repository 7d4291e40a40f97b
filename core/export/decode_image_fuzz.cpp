// Fuzz target: any bytes through the picture readers must give a well-formed picture or an
// error text, never a crash, a leak or a read outside the input.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/export/decode_image.h"
#include "core/export/psd_composite.h"

namespace {

void check(const vx::Result<vx::DecodedImage>& r) {
  if (r && r->pixels.size() != size_t{r->width} * r->height * 4) std::abort();
  if (!r && r.error().empty()) std::abort();
}

}  // namespace

// The system libraries' exit-time caches (fontconfig, pango, cairo) are suppressed by
// tools/fuzz/lsan.supp, which `make fuzz` hands to LeakSanitizer.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  check(vx::decode_image_bytes(bytes));
  // The PSD reader also on its own, so inputs need not keep the signature to reach it.
  if (size >= 4 && !vx::is_psd_file(bytes)) {
    std::vector<uint8_t> psd(data, data + size);
    psd[0] = '8', psd[1] = 'B', psd[2] = 'P', psd[3] = 'S';
    check(vx::decode_psd_composite(psd));
  }
  auto straight = vx::unpremultiply_rgba(bytes);
  if (straight.size() != size / 4 * 4) std::abort();
  return 0;
}
