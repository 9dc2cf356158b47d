/*
 * Starts a one-player battle for a chosen hero without the menus. The hero's data and template are
 * checked, the start scene is built, the HUD and loading cover are shown, then the battle world is
 * instantiated and its GameScript given the player and the hero. A failed step writes its reason
 * to error and stops there.
 */
#include "app/battle/BattleStart.h"

#include "engine/core/prefab.h"
#include "game/battle/GameScript.h"
#include "game/common/AudioScript.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/UserData.h"
#include "game/shell/Global.h"
#include "game/shell/LayerManager.h"

namespace fh::app {

bool buildBattle(int heroId, std::string& error) {
  const std::string heroPath = "Prefabs/Hero/Hero" + std::to_string(heroId);
  // Both hero checks come before the start scene is built, so an unusable id is refused before the
  // scene changes.
  if (!HeroConfigEntity::getInstance()->getDataById(heroId)) {
    error = "unknown hero id " + std::to_string(heroId) + ": no row in datas/hero";
    return false;
  }
  if (!Prefab::load(heroPath)) {
    error = "hero id " + std::to_string(heroId) + " has no usable template " + heroPath;
    return false;
  }
  if (!Global::buildStartScene()) {
    error = "cannot build the start scene ";
    error += Global::kStartScenePath;
    return false;
  }
  AudioScript::getInstance()->playSound("Audios/battle_begin");
  LayerManager::showLayer(LayerManager::Layer::GameUILayer, false, false);
  LayerManager::showLayer(LayerManager::Layer::LoadingLayer, true, false);
  Ref<GameObject> world = Prefab::instantiate(kBattleWorldPath);
  // A world that failed to instantiate and one without a GameScript end in the same error; the
  // second is destroyed first.
  GameScript* game = world ? world->getComponent<GameScript>() : nullptr;
  if (!game) {
    if (world) GameObject::destroy(world);
    error = "no battle controller in ";
    error += kBattleWorldPath;
    return false;
  }
  game->init({UserData::getInstance()->getUserId()}, {heroId});
  // The main menu that would start the battle is not there: nothing to destroy.
  return true;
}

}  // namespace fh::app
