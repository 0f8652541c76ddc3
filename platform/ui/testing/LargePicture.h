// Pictures that are small to download and huge once decoded, as a hostile or
// careless server sends them: a flat grey PNG of any size deflates to a few
// bytes per row.
#pragma once
#include <cstdint>

#include "platform/foundation/ValueFwd.h"

namespace zvtest {

// A width x height 8-bit grey PNG, every pixel the value grey.
platform::Data largeFlatPng(std::uint32_t width, std::uint32_t height, std::uint8_t grey = 0x80);

}  // namespace zvtest
