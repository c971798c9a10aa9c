#pragma once
// GLSL ES 3.00 sources; the same text compiles for WebGL2.
namespace tiltyard::render::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;

}  // namespace tiltyard::render::shaders
