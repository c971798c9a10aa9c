/*
 * Turns the look indices held in a RiderLook into the colours that BuildMount and BuildBody paint
 * with, and fills those indices from the player's stored records. WithPlayerLooks has to run
 * before a rider or mount model is built, because the colours are asked for during the build and
 * set on the meshes there. An index without a case of its own falls back to the breed's feathers,
 * the rider's own colour or no pennant, so a RiderLook left at its defaults still gives a complete
 * rider.
 */
#include "content/RiderLooks.h"

#include "content/Palette.h"
#include "content/Shapes.h"
#include "hud/PlayerLooks.h"
#include "hud/PlayerRecords.h"

namespace tiltyard::content {
namespace {
// The first three serve both the breeds in Feathers and several numbered coats, so changing one
// recolours both.
constexpr Rgba kWhite{0.98f, 0.96f, 0.9f}, kBrown{0.72f, 0.45f, 0.25f}, kBlack{0.22f, 0.22f, 0.26f};
constexpr Rgba kGolden{0.93f, 0.68f, 0.26f};

Rgba Feathers(MountBreed breed) {
    switch (breed) {
        case MountBreed::White: return kWhite;
        case MountBreed::Brown: return kBrown;
        case MountBreed::Black: return kBlack;
    }
    // Reached only by a value outside the three enumerators; without it such a value would run off
    // the end of the function.
    return kWhite;
}

// The colour passed in need not be the coat's feathers: coat 4 has black feathers but derives its
// wings from white.
Rgba Wing(Rgba c) { return Shade(c, 0.88f); }
}  // namespace

Coat CoatOf(const RiderLook& look) {
    constexpr Rgba kAsh{0.62f, 0.62f, 0.64f}, kRusset{0.6f, 0.26f, 0.14f}, kCopper{0.78f, 0.46f, 0.24f};
    constexpr Rgba kSlate{0.36f, 0.4f, 0.48f}, kCream{0.97f, 0.9f, 0.74f}, kEmber{0.86f, 0.32f, 0.12f};
    constexpr Rgba kFrost{0.78f, 0.9f, 0.98f}, kSable{0.16f, 0.12f, 0.1f}, kSilver{0.8f, 0.82f, 0.86f};
    constexpr Rgba kRoyal{0.32f, 0.2f, 0.6f}, kSun{0.99f, 0.82f, 0.2f}, kRed{0.85f, 0.2f, 0.15f};
    switch (look.coat) {
        // With no fourth value the kind stays Plain and BuildMount adds no pattern mesh, so the
        // third colour is not drawn.
        case 0: return {kWhite, Wing(kWhite), kWhite};
        case 1: return {kBrown, Wing(kBrown), kBrown};
        case 2: return {kBlack, Wing(kBlack), kBlack};
        case 3: return {kWhite, Wing(kWhite), kBrown, CoatPattern::Speckled};
        case 4: return {kBlack, Wing(kWhite), kWhite, CoatPattern::Barred};
        case 5: return {kGolden, Wing(kBrown), kBrown, CoatPattern::Speckled};
        case 6: return {kAsh, Wing(kAsh), kAsh};
        case 7: return {kBrown, Wing(kRusset), kRusset, CoatPattern::Barred};
        case 8: return {kSlate, Wing(kSlate), kWhite, CoatPattern::Speckled};
        case 9: return {kCopper, Wing(kCopper), kCopper};
        case 10: return {kSlate, Wing(kSlate), kAsh, CoatPattern::Barred};
        case 11: return {kCream, Wing(kCream), kCream};
        case 12: return {kEmber, Wing(kBlack), kGolden, CoatPattern::Speckled};
        case 13: return {kFrost, Wing(kWhite), kSlate, CoatPattern::Barred};
        case 14: return {kSable, Wing(kSable), kCopper, CoatPattern::Speckled};
        case 15: return {kSilver, Wing(kSilver), kSilver};
        case 16: return {kRoyal, Wing(kRoyal), kGolden, CoatPattern::Barred};
        case 17: return {kSun, Wing(kRed), kRed, CoatPattern::Speckled};
        default: break;
    }
    // Reached by -1 and by any index past 17. With coat -1 and breed Brown, the feathers and
    // pattern are kBrown and the wings its Wing tone.
    const Rgba f = Feathers(look.breed);
    return {f, Wing(f), f};
}

Rgba LanceColourOf(const RiderLook& look) {
    switch (look.lanceColour) {
        case 1: return {0.75f, 0.78f, 0.82f};
        case 2: return {0.55f, 0.36f, 0.2f};
        case 3: return {0.95f, 0.78f, 0.2f};
        case 4: return {0.75f, 0.1f, 0.14f};
        case 5: return {0.12f, 0.1f, 0.1f};
        case 6: return {0.45f, 0.72f, 0.95f};
        case 7: return {0.1f, 0.6f, 0.3f};
        case 8: return {0.52f, 0.25f, 0.78f};
        case 9: return {0.96f, 0.93f, 0.84f};
        case 10: return {0.78f, 0.46f, 0.24f};
        case 11: return {0.2f, 0.66f, 0.56f};
        case 12: return {0.1f, 0.14f, 0.36f};
        case 13: return {0.95f, 0.5f, 0.66f};
        // Index 0 lands here along with any index past 13.
        default: return look.nameColor;
    }
}

// On false both colours are left untouched, so a caller may read them only after true, as
// BuildBody does.
bool PennantOf(const RiderLook& look, Rgba& main, Rgba& second) {
    // Local to the pennants: kRed and kRoyal here have other values than CoatOf's colours of the
    // same names.
    constexpr Rgba kRed{0.85f, 0.12f, 0.12f}, kBlue{0.15f, 0.3f, 0.85f}, kSnow{0.98f, 0.98f, 0.98f};
    constexpr Rgba kGold{0.95f, 0.78f, 0.2f}, kGreen{0.12f, 0.6f, 0.25f}, kInk{0.1f, 0.1f, 0.12f};
    constexpr Rgba kPurple{0.5f, 0.2f, 0.75f}, kOrange{0.96f, 0.5f, 0.12f}, kTeal{0.1f, 0.55f, 0.55f};
    constexpr Rgba kSilver{0.8f, 0.82f, 0.86f}, kSky{0.45f, 0.72f, 0.95f}, kRoyal{0.3f, 0.18f, 0.6f};
    const auto two = [&](Rgba a, Rgba b) {
        main = a, second = b;
        return true;
    };
    switch (look.pennant) {
        case 1: return two(kRed, kRed);
        case 2: return two(kBlue, kSnow);
        case 3: return two(kGold, kGold);
        case 4: return two(kGreen, kGreen);
        case 5: return two(kInk, kGold);
        case 6: return two(kPurple, kPurple);
        case 7: return two(kRed, kSnow);
        case 8: return two(kOrange, kOrange);
        case 9: return two(kTeal, kSnow);
        case 10: return two(kSilver, kSilver);
        case 11: return two(kSky, kGold);
        case 12: return two(kRoyal, kGold);
        default: return false;
    }
}

// The counts include index 0, so 18 coats means cases 0 to 17. Only the sizes are checked:
// reordering a table would still compile and give its entries each other's colours.
static_assert(std::size(kCoats) == 18 && std::size(kLanceColours) == 14 && std::size(kPennants) == 13,
              "each look the start scene offers has its colours here");

// Overwrites all three indices, including a coat of -1, and leaves the other fields alone. The
// records are read once, so the three choices are judged against the same level.
void WithPlayerLooks(RiderLook& look) {
    const PlayerRecords r = StoredRecords();
    const int level = LevelFor(r.xp).level;
    look.coat = UsableLook(kCoats, r.coat, level);
    look.lanceColour = UsableLook(kLanceColours, r.lance, level);
    look.pennant = UsableLook(kPennants, r.pennant, level);
}

}  // namespace tiltyard::content
