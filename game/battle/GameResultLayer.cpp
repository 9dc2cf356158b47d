#include "game/battle/GameResultLayer.h"

FH_REGISTER_COMPONENT(GameResultLayer)

void GameResultLayer::reflect(fh::Reflect<GameResultLayer>& r) {
  r.handler("onClickClose", &GameResultLayer::onClickClose);
}

void GameResultLayer::init(int, int) {}

void GameResultLayer::onClickClose() {}

void GameResultLayer::start() {}
