#pragma once
// Light, fog and quality of the scene, settable at run time. One per engine:
// RenderSettings::current() (or engine.service<RenderSettings>()).
#include <string>

#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace fh {

class Engine;

// What a quality index changes. Indices 0, 1 and 2 go from cheap to fine.
struct QualityPreset {
  const char* name;
  float resolutionScale;  // of the 3D pass; UI overlays always draw at full resolution
  bool smoothUpscale;     // a smaller 3D pass is scaled up filtered (true) or pixel by pixel
  int msaaSamples;        // 0: no anti-aliasing
  float particleDensity;  // multiplies emission counts and rates
  bool blobShadows;       // the soft discs under characters
};

class RenderSettings {
public:
  explicit RenderSettings(Engine&) {}
  static RenderSettings& current();

  static constexpr int kQualityLevels = 3;
  static const QualityPreset& preset(int level);

  Color ambientColor{0.48f, 0.50f, 0.58f, 1};
  Vec3 lightDirection = Vec3{-0.35f, -1.0f, 0.45f}.normalized();  // the way the light travels
  Color lightColor{1.0f, 0.96f, 0.88f, 1};
  float lightIntensity = 0.85f;
  bool fog = true;
  Color fogColor{0.62f, 0.78f, 0.90f, 1};
  float fogStart = 25;
  float fogEnd = 70;

  int qualityLevel() const { return quality_; }
  // Applies at once (the next drawn frame uses it); indices outside 0..2 are ignored with a warning.
  void setQualityLevel(int level);
  const QualityPreset& quality() const { return preset(quality_); }

private:
  int quality_ = 1;
};

// Sets the scene's light and fog when enabled (a scene template's environment).
class RenderEnvironment : public Component {
  FH_COMPONENT(RenderEnvironment, Component)
public:
  Color ambientColor{0.48f, 0.50f, 0.58f, 1};
  Color lightColor{1.0f, 0.96f, 0.88f, 1};
  float lightIntensity = 0.85f;
  Vec3 lightRotation{50, -30, 0};  // Euler degrees of the light's travel direction (its forward)
  bool fog = true;
  Color fogColor{0.62f, 0.78f, 0.90f, 1};
  float fogStart = 25;
  float fogEnd = 70;

  void apply();
  void onEnabled() override { apply(); }
  static void reflect(Reflect<RenderEnvironment>& r);
};

}  // namespace fh
