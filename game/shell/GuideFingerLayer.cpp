#include "game/shell/GuideFingerLayer.h"

FH_REGISTER_COMPONENT(GuideFingerLayer)

void GuideFingerLayer::reflect(fh::Reflect<GuideFingerLayer>& r) {
  r.field("img_circle", &GuideFingerLayer::img_circle)
      .field("img_finger", &GuideFingerLayer::img_finger)
      .handler("onClickFinger", &GuideFingerLayer::onClickFinger);
}

void GuideFingerLayer::init(fh::GameObject*, std::function<void()>) {}

void GuideFingerLayer::ani() {}

void GuideFingerLayer::onClickFinger() {}
