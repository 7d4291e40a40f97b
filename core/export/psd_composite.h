// core/export/psd_composite.h: the flattened composite of an uncompressed 8-bit RGB PSD file.
//
// Only that one layout is read (raw planes after the header sections); layers are ignored.
// Every length is checked in 64-bit arithmetic against the data before a plane byte is read
// or the picture is allocated, so no header field can make the reader leave the data.
#pragma once
#include <cstdint>
#include <span>

#include "core/export/decode_image.h"

namespace vx {

constexpr uint32_t PSD_COMPOSITE_MAX_SIDE = 8192;

// The data begins with "8BPS".
bool is_psd_file(std::span<const uint8_t> bytes);

// R, G, B from the first three planes, A from the fourth when there is one (else opaque);
// further planes are ignored. The version field is not examined.
Result<DecodedImage> decode_psd_composite(std::span<const uint8_t> bytes);

}  // namespace vx
