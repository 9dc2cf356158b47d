/*
 * Runs a pulse that restarts itself and the tap that ends it. init places ring and hand on the
 * target and calls ani, whose tweens chain back into ani for as long as the layer exists. The tap
 * takes the stored action out, runs it and then closes the layer.
 */
#include "game/shell/GuideFingerLayer.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/tween/Tween.h"

FH_REGISTER_COMPONENT(GuideFingerLayer)

void GuideFingerLayer::reflect(fh::Reflect<GuideFingerLayer>& r) {
  r.field("img_circle", &GuideFingerLayer::img_circle)
      .field("img_finger", &GuideFingerLayer::img_finger)
      .handler("onClickFinger", &GuideFingerLayer::onClickFinger);
}

void GuideFingerLayer::init(fh::GameObject* target, std::function<void()> _action) {
  action = std::move(_action);
  if (target) {
    const fh::Vec3 p = target->transform().position();
    if (fh::GameObject* c = img_circle.get()) c->transform().setPosition(p);
    if (fh::GameObject* f = img_finger.get()) f->transform().setPosition(p);
  } else {
    fh::log().error("GuideFingerLayer.init: no target; the finger stays where the template puts it");
  }
  ani();
}

void GuideFingerLayer::ani() {
  fh::GameObject* finger = img_finger.get();
  fh::GameObject* circle = img_circle.get();
  if (!finger || !circle) {
    fh::log().error("GuideFingerLayer: img_circle or img_finger is not set; no pulse");
    return;
  }
  // Hand and ring work in opposite phase: the hand shrinks from 1.3 to 1.0 while the ring grows to
  // 1.3, then both reverse over another 0.3 s.
  finger->transform().setLocalScale(1.3f);
  fh::Tween::scale(finger, 1.0f, 0.3f);
  // The ring's tweens die with the layer, so the chain stops when it is destroyed.
  fh::Ref<GuideFingerLayer> self = ref<GuideFingerLayer>();
  fh::Tween::scale(circle, 1.3f, 0.3f).onComplete([self] {
    GuideFingerLayer* l = self.get();
    fh::GameObject* f = l ? l->img_finger.get() : nullptr;
    fh::GameObject* c = l ? l->img_circle.get() : nullptr;
    if (!f || !c) return;
    fh::Tween::scale(f, 1.3f, 0.3f);
    fh::Tween::scale(c, 1.0f, 0.3f).onComplete([self] {
      if (GuideFingerLayer* l2 = self.get()) l2->ani();
    });
  });
}

void GuideFingerLayer::onClickFinger() {
  // Moved out before the call, so a second tap before the layer is destroyed finds no action to
  // run again.
  std::function<void()> done = std::move(action);
  action = nullptr;
  if (done) done();
  close();
}
