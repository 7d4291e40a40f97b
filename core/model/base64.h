// core/model/base64.h: base64 with the standard alphabet and "=" padding.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/result.h"

namespace vx {

std::string base64_encode(std::string_view bytes);
std::string base64_encode(const std::vector<uint8_t>& bytes);

// Strict: the length is a multiple of four, padding only at the end and exactly as needed,
// no white space, and no stray bits in the last symbol.
Result<std::vector<uint8_t>> base64_decode(std::string_view text);

}  // namespace vx
