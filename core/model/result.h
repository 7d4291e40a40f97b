// core/model/result.h: the result type every fallible operation returns.
#pragma once
#include <expected>
#include <string>

namespace vx {

// A value or one human-readable error text; nothing crosses a boundary as an exception.
template <class T>
using Result = std::expected<T, std::string>;

// For operations that return nothing but may fail.
using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace vx
