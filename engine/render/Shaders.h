#pragma once
// GLSL sources. Written against OpenGL 3.3 core with nothing beyond OpenGL ES 3.0, so an ES
// build only swaps the first lines (see shaderHeader()).
#include <string>

namespace fh::shaders {

// "#version 330 core", or "#version 300 es" plus default precisions when FH_GLES is defined.
const char* shaderHeader();
// Compiles both stages (each prefixed with shaderHeader()) and links them: the GL program, or 0
// with the compiler's or linker's message in `error`. Needs a current GL context.
unsigned buildProgram(const char* vertexBody, const char* fragmentBody, std::string& error);

// Faces are flat (one normal per face), so the lighting is worked out per vertex and only the fog,
// which depends on the distance, per pixel: the fragment stage stays cheap on software rasterisers.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec4 uRim;          // rgb, strength
uniform float uUnlit;
uniform vec3 uToLight;      // unit vector towards the light
uniform vec3 uLightColor;   // colour times intensity
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
out vec3 vColor;
out vec3 vToEye;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = normalize(uNormalMatrix * aNormal);
  vec3 toEye = uCameraPos - world.xyz;
  vec3 v = toEye / max(length(toEye), 1e-4);
  // Wrapped lambert keeps the shadow side readable; a sky-ground ambient gives the faces depth.
  float ndl = dot(n, uToLight);
  float diffuse = clamp(ndl * 0.8 + 0.2, 0.0, 1.0);
  vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
  vec3 lit = uColor.rgb * (ambient + uLightColor * diffuse);
  float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0) * uRim.a;
  lit += uRim.rgb * rim * (0.4 + 0.6 * clamp(ndl + 0.5, 0.0, 1.0));
  vColor = mix(lit, uColor.rgb, uUnlit) + uEmission;
  vToEye = toEye;
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vColor;
in vec3 vToEye;
uniform vec4 uColor;
uniform vec4 uFog;          // rgb, on (1) or off (0)
uniform vec2 uFogRange;     // start, end
layout(location = 0) out vec4 fragColor;
void main() {
  float dist = length(vToEye);
  float fog = uFog.a * clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
  fragColor = vec4(mix(vColor, uFog.rgb, fog), uColor.a);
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
uniform vec4 uFog;
uniform vec2 uFogRange;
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
  float fog = uFog.a * clamp((vDist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
  vec3 rgb = mix(vColor.rgb, uFog.rgb, fog * (1.0 - uAdditive));
  float alpha = vColor.a * a * mix(1.0, 1.0 - fog, uAdditive);
  if (alpha < 0.004) discard;
  fragColor = vec4(rgb, alpha);
}
)";

}  // namespace fh::shaders
