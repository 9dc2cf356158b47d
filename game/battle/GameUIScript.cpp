#include "game/battle/GameUIScript.h"

FH_REGISTER_COMPONENT(GameUIScript)

void GameUIScript::reflect(fh::Reflect<GameUIScript>& r) {
  r.field("demo_damegeValue", &GameUIScript::demo_damegeValue)
      .field("damegeValueParent", &GameUIScript::damegeValueParent)
      .field("touchBlock", &GameUIScript::touchBlock)
      .field("bloods_trans", &GameUIScript::bloods_trans)
      .field("atkTargetJianTou", &GameUIScript::atkTargetJianTou)
      .field("curGuanQia", &GameUIScript::curGuanQia)
      .field("nextGuanQia", &GameUIScript::nextGuanQia)
      .handler("onClickBack", &GameUIScript::onClickBack)
      .handler("onClickPause", &GameUIScript::onClickPause)
      .handler("onClickSet", &GameUIScript::onClickSet);
}

void GameUIScript::showMoveText(fh::GameObject*, const std::string&, MoveTextType) {}

void GameUIScript::setGuanQiaUI(int, fh::GameObject*) {}

void GameUIScript::setGuanQia(int) {}

void GameUIScript::setAtkTarget(fh::GameObject*) {}

void GameUIScript::setTouchBlockIsShow(bool) {}

void GameUIScript::onClickBack() {}

void GameUIScript::onClickPause() {}

void GameUIScript::onClickSet() {}

void GameUIScript::onCreated() { s_instance = ref<GameUIScript>(); }

void GameUIScript::start() {}
