#include "game/battle/GameScript.h"

#include "engine/render/Camera.h"
#include "game/battle/HeroScript.h"

FH_REGISTER_COMPONENT(GameScript)

void GameScript::reflect(fh::Reflect<GameScript>& r) {
  r.field("camera_world", &GameScript::camera_world)
      .field("flyobjTrans", &GameScript::flyobjTrans)
      .field("myHeroScript", &GameScript::myHeroScript)
      .field("gameMode", &GameScript::gameMode)
      .field("isStart", &GameScript::isStart)
      .field("isLoadMap", &GameScript::isLoadMap)
      .field("isOpenDooring", &GameScript::isOpenDooring)
      .field("ping", &GameScript::ping)
      .field("curMapObj", &GameScript::curMapObj)
      .field("curEnemyParentTrans", &GameScript::curEnemyParentTrans)
      .field("cur_Theme", &GameScript::cur_Theme)
      .field("curMap", &GameScript::curMap)
      .readable("heroCount", [](const GameScript& g) { return static_cast<int>(g.heroList.size()); })
      .handler("setGameStart", &GameScript::setGameStart)
      .handler("loadNextMap", &GameScript::loadNextMap)
      .handler("onInvoke_loadMapEnd", &GameScript::onInvoke_loadMapEnd)
      .handler("openDoor", &GameScript::openDoor)
      .handler("heroDie", &GameScript::heroDie)
      .handler("heroRelive", &GameScript::heroRelive)
      .handler("gameResult", &GameScript::gameResult)
      .handler("refreshPing", &GameScript::refreshPing);
}

void GameScript::init(const std::vector<int32_t>&, const std::vector<int32_t>&) {}

void GameScript::setGameStart() {}

void GameScript::loadNextMap() {}

void GameScript::loadMap(int, int) {}

void GameScript::onInvoke_loadMapEnd() {}

void GameScript::openDoor() {}

std::vector<fh::GameObject*> GameScript::getCanBeHitHeroList() const { return {}; }

HeroScript* GameScript::getHeroById(int) const { return nullptr; }

void GameScript::heroDie() {}

void GameScript::heroRelive() {}

void GameScript::gameResult() {}

void GameScript::onNetEvent(const std::string&) {}

void GameScript::refreshPing() {}

void GameScript::onCreated() { s_instance = ref<GameScript>(); }

void GameScript::start() {}

void GameScript::update() {}
