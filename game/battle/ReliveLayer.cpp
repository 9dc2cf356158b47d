#include "game/battle/ReliveLayer.h"

FH_REGISTER_COMPONENT(ReliveLayer)

void ReliveLayer::reflect(fh::Reflect<ReliveLayer>& r) {
  r.handler("onClickYes", &ReliveLayer::onClickYes).handler("onClickNo", &ReliveLayer::onClickNo);
}

void ReliveLayer::onClickYes() {}

void ReliveLayer::onClickNo() {}
