/*
 * Looks up one named value of the running program for a script: an engine setting or a field of
 * the player's profile. Plain names are compared one by one; names that end in an id are split by
 * suffixId, and the id goes to the matching lookup. Whatever cannot be answered, be it an unknown
 * name, no engine or no profile, comes back as an empty Value rather than an error.
 */
#include "app/script/ProgramState.h"

#include <optional>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/render/RenderSettings.h"
#include "game/data/TableCells.h"
#include "game/data/UserData.h"

namespace fh::app {

namespace {

// The id after a field's prefix ("heroPoint2" -> 2); none when field does not start with prefix and
// a whole number follows.
std::optional<int> suffixId(const std::string& field, std::string_view prefix) {
  // The name must be longer than the prefix, so a bare "skin" has no id. For "skin12" the rest
  // handed to parseInt is "12".
  if (field.size() <= prefix.size() || field.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return TableCells::parseInt(std::string_view(field).substr(prefix.size()));
}

}  // namespace

Value readProgramState(const std::string& state, const std::string& field) {
  if (state == "Engine") {
    // Engine::current() is used below, so the engine must exist first.
    if (!Engine::exists()) return {};
    if (field == "targetFrameRate") return Engine::current().targetFrameRate();
    if (field == "qualityLevel") return RenderSettings::current().qualityLevel();
    return {};
  }
  if (state != "UserData") return {};
  // The pointer is null while there is no profile, and the answer is then none.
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
  // Per hero, skin, weapon or achievement: the prefix and the id, as the store keys name them.
  if (auto id = suffixId(field, "heroPoint")) {
    // A hero without an entry reads as none, which a script can tell from an empty talent string.
    auto it = user->allHeroAddPoint.find(*id);
    return it != user->allHeroAddPoint.end() ? Value(it->second) : Value{};
  }
  if (auto id = suffixId(field, "heroCurUseSkin")) return user->getHeroCurUseSkin(*id);
  if (auto id = suffixId(field, "heroCurUseWeapon")) return user->getHeroCurUseWeapon(*id);
  if (auto id = suffixId(field, "heroCurSkillLevel")) return user->getHeroCurSkillLevel(*id);
  if (auto id = suffixId(field, "achievement")) return user->checkAchievementIsGet(*id);
  if (auto id = suffixId(field, "skin")) return user->isUnlockSkin(*id);
  if (auto id = suffixId(field, "weapon")) return user->isUnlockWeapon(*id);
  return {};
}

}  // namespace fh::app
