#include "game/battle/GamePauseLayer.h"

FH_REGISTER_COMPONENT(GamePauseLayer)

void GamePauseLayer::reflect(fh::Reflect<GamePauseLayer>& r) {
  r.field("demo_item", &GamePauseLayer::demo_item)
      .field("list_content", &GamePauseLayer::list_content)
      .handler("onClickClose", &GamePauseLayer::onClickClose);
}

void GamePauseLayer::onClickClose() {}

void GamePauseLayer::start() {}
