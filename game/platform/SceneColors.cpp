/*
 * Copies component colours into the current render settings: a changed ambient colour is taken
 * over at the next update, a changed fog colour not before the component is enabled again.
 */
#include "game/platform/SceneColors.h"

#include "engine/core/reflect.h"
#include "engine/render/RenderSettings.h"

void LightAmbientColor::update() { fh::RenderSettings::current().ambientColor = color; }

void LightAmbientColor::reflect(fh::Reflect<LightAmbientColor>& r) { r.field("color", &LightAmbientColor::color); }

FH_REGISTER_COMPONENT(LightAmbientColor)

void SceneFogColor::onEnabled() { fh::RenderSettings::current().fogColor = color; }

void SceneFogColor::reflect(fh::Reflect<SceneFogColor>& r) { r.field("color", &SceneFogColor::color); }

FH_REGISTER_COMPONENT(SceneFogColor)
