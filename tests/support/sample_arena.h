#pragma once
// An arena-sized draw list (riders, props, fence, floor, labels, overlay) for tests, benchmarks
// and screenshots of the renderer on its own, before any scene feeds it.
#include "render/DrawList.h"

namespace tiltyard::render {

struct SampleArenaOptions {
    int riders = 10;
    int props = 60;
    float arenaHalfSize = 30;
    float time = 0;  // seconds; moves the riders around the arena
};

void BuildSampleArena(const SampleArenaOptions& options, DrawList& out);

}  // namespace tiltyard::render
