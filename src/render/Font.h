#pragma once
#include <span>

namespace tiltyard::render {

// DejaVu Sans Bold, packed into the binary at build time.
std::span<const unsigned char> PackedFontData();

}  // namespace tiltyard::render
