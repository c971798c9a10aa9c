#pragma once
#include "core/Rgba.h"

namespace tiltyard::content::palette {

// The bright low-poly look shared by every arena scene.
inline constexpr Rgba kGrass{0.45f, 0.78f, 0.32f};
inline constexpr Rgba kMeadow{0.36f, 0.66f, 0.27f};
inline constexpr Rgba kDirt{0.72f, 0.58f, 0.38f};
inline constexpr Rgba kWood{0.62f, 0.42f, 0.24f};
inline constexpr Rgba kDarkWood{0.43f, 0.28f, 0.16f};
inline constexpr Rgba kFencePaint{0.96f, 0.93f, 0.86f};
inline constexpr Rgba kClay{0.85f, 0.47f, 0.3f};
inline constexpr Rgba kBarrelBand{0.35f, 0.36f, 0.4f};
inline constexpr Rgba kLeaf{0.27f, 0.62f, 0.3f};
inline constexpr Rgba kHay{0.93f, 0.8f, 0.38f};
inline constexpr Rgba kStone{0.68f, 0.68f, 0.7f};

// Mounts and riders.
inline constexpr Rgba kBeak{1.0f, 0.7f, 0.15f};
inline constexpr Rgba kComb{0.9f, 0.15f, 0.15f};
inline constexpr Rgba kEye{0.08f, 0.08f, 0.1f};
inline constexpr Rgba kSkin{0.98f, 0.8f, 0.65f};
inline constexpr Rgba kBoots{0.3f, 0.2f, 0.14f};
inline constexpr Rgba kTrousers{0.25f, 0.27f, 0.35f};
inline constexpr Rgba kSteel{0.8f, 0.82f, 0.86f};

// Screen widgets. Every text on them keeps a contrast of at least 4.5:1 with its plate:
// light text on the dark plates and blue buttons, dark text on the gold buttons.
inline constexpr Rgba kPanel{0.12f, 0.14f, 0.22f, 0.88f};
// Behind the HUD's texts and the pop-ups: near solid, so the arena cannot show through.
inline constexpr Rgba kHudPlate{0.07f, 0.08f, 0.13f, 0.94f};
inline constexpr Rgba kPopupPlate{0.1f, 0.12f, 0.2f, 1};
inline constexpr Rgba kTextLight{1, 1, 1};
inline constexpr Rgba kTextDark{0.16f, 0.1f, 0.04f};
inline constexpr Rgba kGold{1.0f, 0.8f, 0.2f};
inline constexpr Rgba kButton{0.98f, 0.75f, 0.2f};
inline constexpr Rgba kButtonCalm{0.16f, 0.36f, 0.75f};
inline constexpr Rgba kTabShown{0.98f, 0.75f, 0.2f};

// The riders' colours, the player's first, then one per bot template. They colour the mount,
// the lance, the range ring, the name label and the leaderboard row text, so each is light
// enough (relative luminance >= 0.3) to read at 4.5:1 on the dark HUD plates.
inline constexpr int kRiderColourCount = 10;
// The "Palette" setting: 0 the standard colours, 1 colours chosen to stay apart (CIE76 colour
// difference 19 or more between any two) in normal vision and under simulated protanopia,
// deuteranopia and tritanopia, each light enough for the dark plates.
inline constexpr Rgba kStandardRiders[kRiderColourCount] = {
    {0.35f, 0.68f, 1.0f},  {1.0f, 0.38f, 0.35f}, {1.0f, 0.6f, 0.2f},  {1.0f, 0.87f, 0.2f},  {0.3f, 0.85f, 0.4f},
    {0.2f, 0.88f, 0.92f},  {0.74f, 0.52f, 1.0f}, {1.0f, 0.5f, 0.8f},  {0.7f, 0.95f, 0.3f},  {0.9f, 0.92f, 0.95f},
};
inline constexpr Rgba kColourBlindRiders[kRiderColourCount] = {
    {0.0f, 0.6f, 1.0f},   {1.0f, 0.45f, 0.1f}, {0.9f, 0.85f, 0.9f}, {0.75f, 0.55f, 0.4f}, {0.7f, 1.0f, 0.6f},
    {0.6f, 0.6f, 0.8f},   {0.3f, 0.9f, 0.65f}, {1.0f, 0.85f, 0.0f}, {0.7f, 0.6f, 0.65f}, {0.45f, 0.8f, 0.3f},
};
inline constexpr int kStandardPalette = 0;
inline constexpr int kColourBlindPalette = 1;
inline constexpr const char* kPaletteSetting = "Palette";

// Rider i's colour in a palette; an unknown palette number reads as the standard one.
inline constexpr Rgba RiderColour(int palette, int i) {
    const Rgba* colours = palette == kColourBlindPalette ? kColourBlindRiders : kStandardRiders;
    return colours[((i % kRiderColourCount) + kRiderColourCount) % kRiderColourCount];
}

}  // namespace tiltyard::content::palette
