/*
 * Starts a battle in two phases: first it checks the hero rows, hero templates and world template,
 * then it shows the layers, copies the world and hands both lists to GameScript::init. Failures in
 * the first phase return before anything is shown. moveToLevel works on the running GameScript
 * instance, so it needs a successful start before it.
 */
#include "game/battle/BattleStart.h"

#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "game/battle/GameScript.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/MapLevelEntity.h"
#include "game/data/UserData.h"
#include "game/shell/LayerManager.h"

bool BattleStart::start(const std::vector<int32_t>& userList, const std::vector<int32_t>& heroList, std::string& error) {
  for (const int heroId : heroList) {
    const std::string heroPath = GameScript::heroTemplatePath(heroId);
    if (!HeroConfigEntity::getInstance()->getDataById(heroId)) {
      error = "unknown hero id " + std::to_string(heroId) + ": no row in datas/hero";
      return false;
    }
    // A table row alone is not enough: the template must load too, so that a bad id is reported
    // here and not during init.
    if (!fh::Prefab::load(heroPath)) {
      error = "hero id " + std::to_string(heroId) + " has no usable template " + heroPath;
      return false;
    }
  }
  if (!fh::Prefab::load(kBattleWorldPath)) {
    error = std::string("no usable battle world ") + kBattleWorldPath;
    return false;
  }
  // The HUD and the cover go first: the heroes bind themselves to the joystick and the HUD in init.
  auto refTo = [](fh::GameObject* obj) { return obj ? obj->ref() : fh::Ref<fh::GameObject>{}; };
  fh::Ref<fh::GameObject> hud = refTo(LayerManager::showLayer(LayerManager::Layer::GameUILayer, false, false));
  fh::Ref<fh::GameObject> cover = refTo(LayerManager::showLayer(LayerManager::Layer::LoadingLayer, true, false));
  fh::Ref<fh::GameObject> world = fh::Prefab::instantiate(kBattleWorldPath);
  GameScript* game = world ? world->getComponent<GameScript>() : nullptr;
  if (!game) {
    // By now the layers may be on screen, so whichever of the three objects exist are destroyed;
    // empty Refs are skipped.
    for (fh::Ref<fh::GameObject>* shown : {&world, &hud, &cover})
      if (*shown) fh::GameObject::destroy(*shown);
    error = std::string("no battle controller in ") + kBattleWorldPath;
    return false;
  }
  game->init(userList, heroList);
  return true;
}

bool BattleStart::startSingle(int heroId, std::string& error) {
  return start({UserData::getInstance()->getUserId()}, {heroId}, error);
}

// The row and the template are both checked before the current map is touched, so a false return
// leaves the battle on its old level.
bool BattleStart::moveToLevel(int level, std::string& error) {
  GameScript* game = GameScript::s_instance.get();
  if (!game) {
    error = "no battle to move";
    return false;
  }
  const std::string path = GameScript::mapPath(1, level);
  if (!MapLevelEntity::getInstance()->getDataById(1, level)) {
    error = "level " + std::to_string(level) + " has no row for theme 1 in datas/mapLevel";
    return false;
  }
  if (!fh::Prefab::load(path)) {
    error = "level " + std::to_string(level) + " has no usable map template " + path;
    return false;
  }
  if (fh::GameObject* first = game->curMapObj.get()) {
    first->setActive(false);  // inactive: its enemies never start, so they never enlist
    fh::GameObject::destroy(first);
  }
  // Both references belong to the map just destroyed, so they are emptied before loadMap runs.
  game->curMapObj = {};
  game->curEnemyParentTrans = {};
  game->loadMap(1, level);
  return true;
}
