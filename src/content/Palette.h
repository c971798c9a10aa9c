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

// Screen widgets.
inline constexpr Rgba kPanel{0.12f, 0.14f, 0.22f, 0.88f};
inline constexpr Rgba kTextLight{1, 1, 1};
inline constexpr Rgba kGold{1.0f, 0.8f, 0.2f};
inline constexpr Rgba kButton{0.98f, 0.75f, 0.2f};
inline constexpr Rgba kButtonCalm{0.3f, 0.6f, 0.95f};

}  // namespace tiltyard::content::palette
