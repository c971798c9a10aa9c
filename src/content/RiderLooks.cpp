#include "content/RiderLooks.h"

#include "content/Palette.h"
#include "content/Shapes.h"
#include "hud/PlayerLooks.h"
#include "hud/PlayerRecords.h"

namespace tiltyard::content {
namespace {
constexpr Rgba kWhite{0.98f, 0.96f, 0.9f}, kBrown{0.72f, 0.45f, 0.25f}, kBlack{0.22f, 0.22f, 0.26f};
constexpr Rgba kGolden{0.93f, 0.68f, 0.26f};

Rgba Feathers(MountBreed breed) {
    switch (breed) {
        case MountBreed::White: return kWhite;
        case MountBreed::Brown: return kBrown;
        case MountBreed::Black: return kBlack;
    }
    return kWhite;
}

Rgba Wing(Rgba c) { return Shade(c, 0.88f); }
}  // namespace

Coat CoatOf(const RiderLook& look) {
    switch (look.coat) {
        case 0: return {kWhite, Wing(kWhite), kWhite};
        case 1: return {kBrown, Wing(kBrown), kBrown};
        case 2: return {kBlack, Wing(kBlack), kBlack};
        case 3: return {kWhite, Wing(kWhite), kBrown, CoatPattern::Speckled};
        case 4: return {kBlack, Wing(kWhite), kWhite, CoatPattern::Barred};
        case 5: return {kGolden, Wing(kBrown), kBrown, CoatPattern::Speckled};
        default: break;
    }
    const Rgba f = Feathers(look.breed);
    return {f, Wing(f), f};
}

Rgba LanceColourOf(const RiderLook& look) {
    switch (look.lanceColour) {
        case 1: return {0.75f, 0.78f, 0.82f};
        case 2: return {0.55f, 0.36f, 0.2f};
        case 3: return {0.95f, 0.78f, 0.2f};
        case 4: return {0.75f, 0.1f, 0.14f};
        default: return look.nameColor;
    }
}

bool PennantOf(const RiderLook& look, Rgba& main, Rgba& second) {
    switch (look.pennant) {
        case 1: main = second = {0.85f, 0.12f, 0.12f}; return true;
        case 2: main = {0.15f, 0.3f, 0.85f}, second = {0.98f, 0.98f, 0.98f}; return true;
        case 3: main = second = {0.95f, 0.78f, 0.2f}; return true;
        default: return false;
    }
}

static_assert(std::size(kCoats) == 6 && std::size(kLanceColours) == 5 && std::size(kPennants) == 4,
              "each look the start scene offers has its colours here");

void WithPlayerLooks(RiderLook& look) {
    const PlayerRecords r = StoredRecords();
    const int level = LevelFor(r.xp).level;
    look.coat = UsableLook(kCoats, r.coat, level);
    look.lanceColour = UsableLook(kLanceColours, r.lance, level);
    look.pennant = UsableLook(kPennants, r.pennant, level);
}

}  // namespace tiltyard::content
