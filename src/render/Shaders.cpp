/*
 * Holds the GLSL text for meshes, a depth-only pass, the sky, lines and camera-independent quads,
 * as constants for a caller to compile. Each vertex stage hands its results to a fragment stage
 * through outputs whose names and types must match that stage's inputs, so a rename has to be made
 * in both strings. The attribute locations are fixed in the text and form a contract with the code
 * that sets up the vertex arrays. Every string starts with its version line directly after the
 * opening bracket, because GLSL ES accepts nothing before that directive.
 */
#include "render/Shaders.h"

namespace tiltyard::render::shaders {

// The world matrix arrives as four vec4 attributes, and the mat4 constructor takes them as
// columns, so aWorld3 carries the translation. There is no normal attribute: vWorld is passed on
// so that the fragment stage can derive a flat normal from its screen-space derivatives, which
// stays right under non-uniform scaling. The shadow flag travels as a float and is thresholded at
// 0.5 after interpolation.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aWorld0;
layout(location = 2) in vec4 aWorld1;
layout(location = 3) in vec4 aWorld2;
layout(location = 4) in vec4 aWorld3;
layout(location = 5) in vec4 aColour;
layout(location = 6) in float aReceiveShadows;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec4 vColour;
out float vReceiveShadows;
void main() {
    vec4 world = mat4(aWorld0, aWorld1, aWorld2, aWorld3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vColour = aColour;
    vReceiveShadows = aReceiveShadows;
    gl_Position = uViewProjection * world;
}
)";

// Flat normals from screen-space derivatives; soft hemisphere ambient; 3x3 PCF on top of the
// hardware's 2x2 compare filter; distance haze towards the horizon colour.
const char* const kMeshFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec4 vColour;
in float vReceiveShadows;
uniform vec3 uLightDirection;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform float uShadowsEnabled;
uniform float uNormalOffset;
uniform mat4 uLightViewProjection;
uniform sampler2DShadow uShadowMap;
uniform vec3 uCameraPosition;
uniform vec3 uHaze;
uniform vec2 uHazeRange;
out vec4 fragColour;

float SampleShadow(vec3 c) {
    float sum = 0.0;
    sum += textureOffset(uShadowMap, c, ivec2(-1, -1));
    sum += textureOffset(uShadowMap, c, ivec2( 0, -1));
    sum += textureOffset(uShadowMap, c, ivec2( 1, -1));
    sum += textureOffset(uShadowMap, c, ivec2(-1,  0));
    sum += textureOffset(uShadowMap, c, ivec2( 0,  0));
    sum += textureOffset(uShadowMap, c, ivec2( 1,  0));
    sum += textureOffset(uShadowMap, c, ivec2(-1,  1));
    sum += textureOffset(uShadowMap, c, ivec2( 0,  1));
    sum += textureOffset(uShadowMap, c, ivec2( 1,  1));
    return sum / 9.0;
}

void main() {
    vec3 n = normalize(cross(dFdy(vWorld), dFdx(vWorld)));
    vec3 toLight = -uLightDirection;
    float facing = dot(n, toLight);
    float diffuse = max(facing, 0.0);

    vec4 lightClip = uLightViewProjection * vec4(vWorld + n * uNormalOffset, 1.0);
    vec3 c = lightClip.xyz / lightClip.w * 0.5 + 0.5;
    float shadow = SampleShadow(c);
    // Outside the shadow map counts as lit.
    float inside = step(0.0, c.x) * step(c.x, 1.0) * step(0.0, c.y) * step(c.y, 1.0) * step(c.z, 1.0);
    float useShadow = inside * uShadowsEnabled * step(0.5, vReceiveShadows);
    float lit = mix(1.0, shadow, useShadow);
    // Faces turned away from the light are already dark; no double darkening at the terminator.
    lit = mix(1.0, lit, smoothstep(0.0, 0.15, facing));

    float hemisphere = n.y * 0.5 + 0.5;
    vec3 ambient = uAmbient * mix(0.7, 1.15, hemisphere);
    vec3 light = ambient + uLightColour * diffuse * mix(1.0 - uShadowStrength, 1.0, lit);
    vec3 colour = vColour.rgb * light;

    float distanceToCamera = distance(vWorld, uCameraPosition);
    float haze = clamp((distanceToCamera - uHazeRange.x) / max(uHazeRange.y - uHazeRange.x, 0.001), 0.0, 1.0);
    colour = mix(colour, uHaze, haze * haze * 0.8);
    fragColour = vec4(colour, vColour.a);
}
)";

// An empty main is enough for a depth-only pass, since the rasteriser still writes depth when no
// colour is output. ES 3.0 will not link a program without a fragment stage, so this string cannot
// simply be dropped.
const char* const kDepthFragment = R"(#version 300 es
precision highp float;
void main() {}
)";

// Builds one oversized triangle from gl_VertexID alone, so a three-vertex draw needs no vertex
// buffer. IDs 0, 1 and 2 give corners (0,0), (2,0) and (0,2), which become (-1,-1), (3,-1) and
// (-1,3) and cover the whole screen. A depth of 0.999 stays just inside the far plane, so the sky
// is not clipped.
const char* const kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vNdc = corner * 2.0 - 1.0;
    gl_Position = vec4(vNdc, 0.999, 1.0);
}
)";

// Rebuilds a view ray for each pixel, so the lengths of uRight and uUp relative to uForward set
// the field of view and must agree with the camera's projection. Only the ray's height picks the
// colour. At 0.275, halfway to 0.55, the horizon and top colours mix equally. At -0.03, the middle
// of the -0.08 to 0.02 blend, the result is 0.96 of the horizon colour, which hides the seam with
// the darker ground half.
const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColour;
void main() {
    vec3 direction = normalize(uForward + vNdc.x * uRight + vNdc.y * uUp);
    float height = direction.y;
    vec3 above = mix(uHorizon, uTop, smoothstep(0.0, 0.55, height));
    vec3 below = uHorizon * 0.92;
    fragColour = vec4(mix(below, above, smoothstep(-0.08, 0.02, height)), 1.0);
}
)";

// Positions are already in world space, so only the view-projection is applied. Colour is per
// vertex, and a line whose two ends differ fades from one to the other.
const char* const kLineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
out vec4 vColour;
void main() {
    vColour = aColour;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Passes the colour through without lighting, shadow or haze. Alpha is written as it is, so it has
// an effect only while blending is enabled.
const char* const kLineFragment = R"(#version 300 es
precision highp float;
in vec4 vColour;
out vec4 fragColour;
void main() {
    fragColour = vColour;
}
)";

// Spans a quad around aCentre, with corners running from -1 to 1, so each axis is a half extent:
// an aAxisU of (2,0,0) makes the quad 4 units wide. The axes come from the caller, which decides
// whether a quad faces the camera or lies flat. Adding 0.5 before the cast rounds the float kind
// to the nearest integer, and it is passed flat because integers cannot be interpolated and the
// fragment stage compares it exactly.
const char* const kSpriteVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 aCentre;
layout(location = 2) in vec3 aAxisU;
layout(location = 3) in vec3 aAxisV;
layout(location = 4) in vec4 aColour;
layout(location = 5) in float aKind;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColour;
flat out int vKind;
void main() {
    vUv = aCorner;
    vColour = aColour;
    vKind = int(aKind + 0.5);
    vec3 world = aCentre + aCorner.x * aAxisU + aCorner.y * aAxisV;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Shapes drawn from the quad's -1..1 coordinates, edges smoothed over one pixel.
const char* const kSpriteFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColour;
flat in int vKind;
out vec4 fragColour;

float Inside(float signedDistance) {
    float w = max(fwidth(signedDistance), 1e-4);
    return clamp(0.5 - signedDistance / w, 0.0, 1.0);
}

void main() {
    float r = length(vUv);
    float alpha = 0.0;
    vec3 colour = vColour.rgb;
    if (vKind == 0) {
        // Ring: a crisp rim over a faint wash of the colour, brightest towards the rim
        float rim = Inside(r - 1.0) * (1.0 - Inside(r - 0.955));
        float wash = Inside(r - 0.955) * mix(0.05, 0.16, smoothstep(0.6, 0.955, r));
        alpha = max(rim * 0.9, wash);
    } else if (vKind == 1) {
        // Disc with a slightly lighter rim
        alpha = Inside(r - 1.0);
        colour = mix(colour, vec3(1.0), 0.25 * smoothstep(0.75, 0.95, r));
    } else if (vKind == 2) {
        // Arrow pointing along +v: a head triangle over a shaft
        vec2 p = vUv;
        float head = max(abs(p.x) * 1.1 + (p.y - 1.0) * 0.9, -(p.y - 0.05));
        float shaft = max(abs(p.x) - 0.32, max(p.y - 0.1, -(p.y + 1.0)));
        alpha = Inside(min(head, shaft));
    } else if (vKind == 3) {
        // Target: rings alternating with the colour and white, a bullseye in the middle
        alpha = Inside(r - 1.0);
        float band = fract(r * 2.5);
        float white = smoothstep(0.45, 0.5, band) * (1.0 - smoothstep(0.95, 1.0, band));
        colour = mix(colour, vec3(1.0), white * step(0.2, r));
    } else {
        // Soft particle dot
        float falloff = clamp(1.0 - r * r, 0.0, 1.0);
        alpha = falloff * falloff;
    }
    alpha *= vColour.a;
    if (alpha < 0.003) discard;
    fragColour = vec4(colour, alpha);
}
)";

}  // namespace tiltyard::render::shaders
