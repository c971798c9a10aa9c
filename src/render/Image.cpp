/*
 * Carries pixels between the GL framebuffer, memory and PNG data. The three paths share one
 * layout: four bytes per pixel, rows without padding, top row first. Reading and decoding report
 * failure as an empty image, writing as an error text.
 */
#include "render/Image.h"

#include <GLES3/gl3.h>

#include <cstring>

// Our own static copy keeps the symbols private and builds the same way for the browser.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace tiltyard::render {

Image::Pixel Image::At(int x, int y) const {
    // Outside the image the result is a value-initialized pixel, so callers may probe past the
    // edges.
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    // Widened before multiplying, so a large image does not overflow int.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Image ReadFramebuffer(int width, int height) {
    Image image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    // Rows must be packed tightly to fit bottomUp: an alignment of 8 would add 4 bytes to each row
    // of odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.rgba.resize(bottomUp.size());
    // GL returns the bottom row first, so row 0 is copied from row height - 1.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
    return image;
}

std::optional<std::string> WritePng(const Image& image, const std::string& path) {
    // The size check keeps the encoder from reading beyond the end of rgba.
    if (image.Empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return std::string("no pixels to write");
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4))
        return "could not write the PNG file '" + path + "'";
    return std::nullopt;
}

Image DecodePng(std::span<const unsigned char> bytes) {
    Image image;
    // The decoder takes its length as an int, so longer input is refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return image;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return image;
    image.width = w;
    image.height = h;
    // Copied out so the decoder's buffer can be released straight away.
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return image;
}

}  // namespace tiltyard::render
