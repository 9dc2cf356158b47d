#include "game/battle/GameBuffLayer.h"

#include "game/data/GameBuffEntity.h"

FH_REGISTER_COMPONENT(GameBuffLayer)

void GameBuffLayer::reflect(fh::Reflect<GameBuffLayer>& r) {
  r.field("zhongzi", &GameBuffLayer::zhongzi)
      .readable("showBuffCount", [](const GameBuffLayer& l) { return static_cast<int>(l.showBuffList.size()); })
      .handler("onClickBuff", &GameBuffLayer::onClickBuff)
      .handler("onClickChange", &GameBuffLayer::onClickChange)
      .handler("onInvoke", &GameBuffLayer::onInvoke);
}

void GameBuffLayer::onClickBuff(int) {}

void GameBuffLayer::onClickChange() {}

void GameBuffLayer::loadBuff() {}

void GameBuffLayer::onInvoke() {}

void GameBuffLayer::onCreated() { s_instance = ref<GameBuffLayer>(); }

void GameBuffLayer::start() {}
