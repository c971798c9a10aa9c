/*
 * Holds a colour as four float channels, opaque white by default and compared exactly; values are
 * stored as given, without clamping.
 */
#pragma once

namespace tiltyard {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Rgba&) const = default;
    constexpr Rgba WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    static constexpr Rgba White() { return {1, 1, 1, 1}; }
    static constexpr Rgba Red() { return {1, 0, 0, 1}; }
};

}  // namespace tiltyard
