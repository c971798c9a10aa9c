#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Rgba.h"

namespace tiltyard::render {

// RGBA8 pixels, top row first (as image files store them).
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    struct Pixel {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
    };
    // x from the left, y from the top; out of range reads as a transparent black pixel.
    Pixel At(int x, int y) const;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Reads the current GL read framebuffer (call before swapping buffers), flipped to top row first.
Image ReadFramebuffer(int width, int height);
[[nodiscard]] std::optional<std::string> WritePng(const Image& image, const std::string& path);
// A PNG file's bytes to RGBA pixels; empty when they are not a PNG it can read.
Image DecodePng(std::span<const unsigned char> bytes);

}  // namespace tiltyard::render
