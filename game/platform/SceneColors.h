#pragma once
// Scene colours set from a component in the scene: the ambient light (every frame) and the fog
// (when enabled).
#include "engine/core/component.h"
#include "engine/core/math.h"

class LightAmbientColor : public fh::Component {
  FH_COMPONENT(LightAmbientColor, fh::Component)
public:
  fh::Color color{0.5f, 0.5f, 0.5f, 1};
  void update() override;
  static void reflect(fh::Reflect<LightAmbientColor>& r);
};

class SceneFogColor : public fh::Component {
  FH_COMPONENT(SceneFogColor, fh::Component)
public:
  fh::Color color{0.62f, 0.78f, 0.9f, 1};
  void onEnabled() override;
  static void reflect(fh::Reflect<SceneFogColor>& r);
};
