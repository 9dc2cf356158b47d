/*
 * Passes the settings level to the renderer and the profile; init sends the stored level through
 * setLevel too, so it is written back unchanged.
 */
#include "game/shell/QualityManager.h"

#include "engine/core/engine.h"
#include "engine/render/RenderSettings.h"
#include "game/data/UserData.h"

void QualityManager::init() { setLevel(UserData::getInstance()->getGraphicLevel()); }

void QualityManager::setLevel(int level) {
  // Settings count 1..3 (low..high); the renderer's presets are indexed 0..2.
  int index = -1;
  if (level == 3) index = 2;
  else if (level == 2) index = 1;
  else if (level == 1) index = 0;
  // With no engine running the level is still stored below.
  if (index >= 0 && fh::Engine::exists()) fh::RenderSettings::current().setQualityLevel(index);
  UserData::getInstance()->setGraphicLevel(level);
}
