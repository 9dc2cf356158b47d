#include "game/battle/GameExitLayer.h"

FH_REGISTER_COMPONENT(GameExitLayer)

void GameExitLayer::reflect(fh::Reflect<GameExitLayer>& r) {
  r.handler("onClickCancel", &GameExitLayer::onClickCancel).handler("onClickExit", &GameExitLayer::onClickExit);
}

void GameExitLayer::onClickCancel() {}

void GameExitLayer::onClickExit() {}

void GameExitLayer::onCreated() { s_instance = ref<GameExitLayer>(); }

void GameExitLayer::start() {}
