#pragma once

namespace tiltyard {
class Scene;
}

namespace tiltyard::content {

// Build index and name of the scene that shows the stand-alone behaviours at work.
inline constexpr int kPlaygroundScene = 4;
inline constexpr const char* kPlaygroundSceneName = "Playground";

// A yard with a walking character and a wall, a small fenced field with a wandering rider, an
// endless tile strip under a drone flying along z, five cameras that Tab cycles through, a
// draggable sticker and a frame counter.
void BuildPlaygroundScene(Scene& scene);

}  // namespace tiltyard::content
