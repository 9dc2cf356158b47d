#include "app/script/ProgramState.h"

#include "engine/core/engine.h"
#include "engine/render/RenderSettings.h"
#include "game/data/UserData.h"

namespace fh::app {

Value readProgramState(const std::string& state, const std::string& field) {
  if (state == "Engine") {
    if (!Engine::exists()) return {};
    if (field == "targetFrameRate") return Engine::current().targetFrameRate();
    if (field == "qualityLevel") return RenderSettings::current().qualityLevel();
    return {};
  }
  if (state != "UserData") return {};
  const UserData* user = UserData::s_instance;
  if (!user) return {};
  if (field == "guideStep") return user->guideStep;
  if (field == "curMapId") return user->curMapId;
  if (field == "curUseHeroId") return user->curUseHeroId;
  if (field == "userExp") return user->userExp;
  if (field == "userLevel") return user->getUserLevel();
  if (field == "killEnemy") return user->killEnemy;
  if (field == "name") return user->name;
  if (field == "isOpenMusic") return user->isOpenMusic;
  if (field == "isOpenSound") return user->isOpenSound;
  if (field == "isOpenVibrate") return user->isOpenVibrate;
  if (field == "language") return user->language;
  if (field == "graphicLevel") return user->graphicLevel;
  if (field == "fpsLevel") return user->fpsLevel;
  if (field == "talent") return user->getMaterial(MaterialType::Talent);
  if (field == "gold") return user->getMaterial(MaterialType::Gold);
  if (field == "diamond") return user->getMaterial(MaterialType::Diamond);
  return {};
}

}  // namespace fh::app
