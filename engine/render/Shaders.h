#pragma once
// GLSL sources. Written against OpenGL 3.3 core with nothing beyond OpenGL ES 3.0, so on an ES
// context only the first lines differ (see shaderHeader()).
#include <string>

namespace fh::shaders {

// "#version 330 core", or "#version 300 es" plus default precisions on an OpenGL ES context.
const char* shaderHeader();
// Compiles both stages (each prefixed with shaderHeader()) and links them: the GL program, or 0
// with the compiler's or linker's message in `error`. Needs a current GL context.
unsigned buildProgram(const char* vertexBody, const char* fragmentBody, std::string& error);

// Faces are flat (one normal per face), so the lighting is worked out per vertex and only the fog,
// which depends on the distance, per pixel: the fragment stage stays cheap on software rasterisers.
//
// Every mesh draw is instanced: each instance brings its model matrix (three rows), colour and
// material. A merged static mesh brings the colour and material per vertex instead (its one
// instance is white with no emission or rim); other meshes leave those vertex inputs at their
// constant defaults (white, no emission, no rim), so the two simply combine.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aEmission;   // rgb, a: unlit
layout(location = 4) in vec3 aRim;        // rim colour times strength
layout(location = 5) in vec4 iRow0;       // model matrix rows
layout(location = 6) in vec4 iRow1;
layout(location = 7) in vec4 iRow2;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;   // rgb, a: unlit
layout(location = 10) in vec3 iRim;
uniform mat4 uViewProj;
uniform vec3 uToLight;      // unit vector towards the light
uniform vec3 uLightColor;   // colour times intensity
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
out vec4 vColor;
out vec3 vToEye;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  // Normals go through the inverse transpose of the model matrix: its cofactors, with the sign of
  // its determinant (the length does not matter, the result is normalised).
  vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x), c1 = vec3(iRow0.y, iRow1.y, iRow2.y), c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
  vec3 x12 = cross(c1, c2);
  vec3 n = (x12 * aNormal.x + cross(c2, c0) * aNormal.y + cross(c0, c1) * aNormal.z) * (dot(c0, x12) < 0.0 ? -1.0 : 1.0);
  n = normalize(n);
  vec4 color = aColor * iColor;
  vec3 emission = aEmission.rgb + iEmission.rgb;
  float unlit = max(aEmission.a, iEmission.a);
  vec3 toEye = uCameraPos - world;
  vec3 v = toEye / max(length(toEye), 1e-4);
  // Wrapped lambert keeps the shadow side readable; a sky-ground ambient gives the faces depth.
  float ndl = dot(n, uToLight);
  float diffuse = clamp(ndl * 0.8 + 0.2, 0.0, 1.0);
  vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
  vec3 lit = color.rgb * (ambient + uLightColor * diffuse);
  float edge = 1.0 - clamp(dot(n, v), 0.0, 1.0);
  float rim = edge * edge * edge;
  lit += (aRim + iRim) * rim * (0.4 + 0.6 * clamp(ndl + 0.5, 0.0, 1.0));
  vColor = vec4(mix(lit, color.rgb, unlit) + emission, color.a);
  vToEye = toEye;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Fog is linear in the distance from start to end; uFogRange holds that line's slope and offset
// (both 0 without fog), so a pixel needs one multiply-add and a clamp.
inline constexpr const char* kMeshFragment = R"(
in vec4 vColor;
in vec3 vToEye;
uniform vec3 uFog;          // colour
uniform vec2 uFogRange;     // per unit of distance, at distance 0
layout(location = 0) out vec4 fragColor;
void main() {
  float fog = clamp(length(vToEye) * uFogRange.x + uFogRange.y, 0.0, 1.0);
  fragColor = vec4(mix(vColor.rgb, uFog, fog), vColor.a);
}
)";

// Soft discs: camera-facing particles (uMode 0) or flat floor shadows (uMode 1).
inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentre;   // xyz, size
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uMode;
uniform vec3 uCameraPos;
out vec2 vCorner;
out vec4 vColor;
out float vDist;
void main() {
  vec3 axisA = mix(uRight, vec3(1.0, 0.0, 0.0), uMode);
  vec3 axisB = mix(uUp, vec3(0.0, 0.0, 1.0), uMode);
  vec3 world = aCentre.xyz + (axisA * aCorner.x + axisB * aCorner.y) * (0.5 * aCentre.w);
  vCorner = aCorner;
  vColor = aColor;
  vDist = length(uCameraPos - world);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vDist;
uniform float uSprite;      // 0 soft glow, 1 hard disc, 2 star, 3 blob shadow
uniform float uAdditive;
uniform vec3 uFog;
uniform vec2 uFogRange;     // as for meshes
layout(location = 0) out vec4 fragColor;
void main() {
  float d = length(vCorner);
  float a;
  if (uSprite < 0.5) {
    a = 1.0 - smoothstep(0.0, 1.0, d);
    a *= a;
  } else if (uSprite < 1.5) {
    a = 1.0 - smoothstep(0.8, 1.0, d);
  } else if (uSprite > 2.5) {
    a = 1.0 - smoothstep(0.45, 1.0, d);
  } else {
    float ang = atan(vCorner.y, vCorner.x);
    float edge = 0.45 + 0.55 * pow(abs(cos(2.5 * ang)), 4.0);
    a = 1.0 - smoothstep(edge * 0.8, edge, d);
    a = max(a, (1.0 - smoothstep(0.0, 0.45, d)) * 0.8);
  }
  float fog = clamp(vDist * uFogRange.x + uFogRange.y, 0.0, 1.0);
  vec3 rgb = mix(vColor.rgb, uFog, fog * (1.0 - uAdditive));
  float alpha = vColor.a * a * mix(1.0, 1.0 - fog, uAdditive);
  if (alpha < 0.004) discard;
  fragColor = vec4(rgb, alpha);
}
)";

}  // namespace fh::shaders
