#pragma once
// What a script's `expect State.field OP VALUE` can read beside the scene: the player's profile and
// the engine's settings.
#include <string>

#include "engine/core/value.h"

namespace fh::app {

// UserData.<field>: guideStep, curMapId, curUseHeroId, userExp, userLevel, killEnemy, name, gold,
// diamond, talent, isOpenMusic, isOpenSound, isOpenVibrate, language, graphicLevel, fpsLevel; per id
// (as the store keys name them): heroPoint<hero> (the talent string), heroCurUseSkin<hero>,
// heroCurUseWeapon<hero>, heroCurSkillLevel<hero>, achievement<id> (claimed), skin<id>, weapon<id>
// (owned). Engine.<field>: targetFrameRate, qualityLevel (the renderer's quality index 0..2).
// None for any other state or field.
Value readProgramState(const std::string& state, const std::string& field);

}  // namespace fh::app
