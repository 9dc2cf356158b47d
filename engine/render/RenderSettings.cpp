#include "engine/render/RenderSettings.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace fh {

namespace {
// Low: a quarter of the 3D pixels, half the particles and no shadows, for weak phones; the small
// picture is scaled up pixel by pixel, which suits the blocky look and, on a software rasteriser,
// costs half a filtered scale (at 70 % with filtering, low was slower there than medium). Medium:
// the default. High: anti-aliased.
constexpr QualityPreset kPresets[RenderSettings::kQualityLevels] = {
    {"low", 0.5f, false, 0, 0.5f, false},
    {"medium", 1.0f, true, 0, 0.75f, true},
    {"high", 1.0f, true, 4, 1.0f, true},
};
}  // namespace

RenderSettings& RenderSettings::current() { return Engine::current().service<RenderSettings>(); }

const QualityPreset& RenderSettings::preset(int level) {
  if (level < 0 || level >= kQualityLevels) level = 1;
  return kPresets[level];
}

void RenderSettings::setQualityLevel(int level) {
  if (level < 0 || level >= kQualityLevels) {
    log().warn("quality level {} does not exist (0 to {}); keeping {}", level, kQualityLevels - 1, quality_);
    return;
  }
  if (level != quality_) log().info("quality level {} ({})", level, kPresets[level].name);
  quality_ = level;
}

FH_REGISTER_COMPONENT(RenderEnvironment)

void RenderEnvironment::reflect(Reflect<RenderEnvironment>& r) {
  r.field("ambientColor", &RenderEnvironment::ambientColor)
      .field("lightColor", &RenderEnvironment::lightColor)
      .field("lightIntensity", &RenderEnvironment::lightIntensity)
      .field("lightRotation", &RenderEnvironment::lightRotation)
      .field("fog", &RenderEnvironment::fog)
      .field("fogColor", &RenderEnvironment::fogColor)
      .field("fogStart", &RenderEnvironment::fogStart)
      .field("fogEnd", &RenderEnvironment::fogEnd)
      .handler("apply", &RenderEnvironment::apply);
}

void RenderEnvironment::apply() {
  auto& s = RenderSettings::current();
  s.ambientColor = ambientColor;
  s.lightColor = lightColor;
  s.lightIntensity = lightIntensity;
  s.lightDirection = (Quat::euler(lightRotation) * Vec3::forward()).normalized();
  s.fog = fog;
  s.fogColor = fogColor;
  s.fogStart = fogStart;
  s.fogEnd = fogEnd;
}

}  // namespace fh
