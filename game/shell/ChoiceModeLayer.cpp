/*
 * Slides the mode panel in and out and passes the chosen mode to the main menu. start works out
 * the slide distance that onClickClose later reuses. Choosing an open mode destroys the layer and
 * enters the game without a slide, whereas a mode that is not open shows a toast and leaves the
 * panel up. isClosing_ is shared by the exits, so one tap takes effect, and each button also lets
 * the hero area rotate again.
 */
#include "game/shell/ChoiceModeLayer.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/common/CommonUtil.h"
#include "game/data/LanguageComponent.h"
#include "game/net/NetSettings.h"
#include "game/shell/MainLayer.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(ChoiceModeLayer)

void ChoiceModeLayer::reflect(fh::Reflect<ChoiceModeLayer>& r) {
  r.field("bg", &ChoiceModeLayer::bg)
      .field("aniTime", &ChoiceModeLayer::aniTime)
      .readable("moveY", [](const ChoiceModeLayer& l) { return l.moveY; })
      .handler("onClickGuanQia", &ChoiceModeLayer::onClickGuanQia)
      .handler("onClickWuJinSingle", &ChoiceModeLayer::onClickWuJinSingle)
      .handler("onClickWuJinDouble", &ChoiceModeLayer::onClickWuJinDouble)
      .handler("onClickClose", &ChoiceModeLayer::onClickClose);
}

void ChoiceModeLayer::onCreated() { s_instance = ref<ChoiceModeLayer>(); }

void ChoiceModeLayer::start() {
  // Comes before the panel's start position is set, so the button already looks open as it slides
  // in.
  if (NetSettings::isOnline) showDoubleOpen();
  fh::GameObject* panel = bg.get();
  if (!panel) return;
  auto* rect = panel->getComponent<fh::RectTransform>();
  // A panel 800 high moves 900; without a RectTransform the distance is just 100.
  moveY = (rect ? rect->height() : 0.0f) + 100.0f;
  // The template's position is the shown place. It is read before the panel is moved down, because
  // the tween needs it as its target.
  fh::Vec3 p = panel->transform().localPosition();
  panel->transform().setLocalPosition({p.x, p.y - moveY, p.z});
  fh::Tween::moveLocalY(panel, p.y, aniTime);
}

void ChoiceModeLayer::letHeroSpin() {
  if (MainLayer* menu = MainLayer::s_instance.get()) menu->canRotateHeroArea = true;
}

void ChoiceModeLayer::onClickGuanQia() {
  if (isClosing_) return;
  isClosing_ = true;
  letHeroSpin();
  fh::GameObject::destroy(&gameObject());
  if (MainLayer* menu = MainLayer::s_instance.get()) menu->enterGame(GameMode::Single);
}

void ChoiceModeLayer::onClickWuJinSingle() {
  letHeroSpin();
  ToastScript::show("暂未开放");
}

void ChoiceModeLayer::onClickWuJinDouble() {
  letHeroSpin();
  // Offline this returns before isClosing_ is set, so the panel stays usable after the toast.
  if (!NetSettings::isOnline) {
    ToastScript::show("暂未开放");
    return;
  }
  if (isClosing_) return;
  isClosing_ = true;
  fh::GameObject::destroy(&gameObject());
  if (MainLayer* menu = MainLayer::s_instance.get()) menu->enterGame(GameMode::Double);
}

void ChoiceModeLayer::showDoubleOpen() {
  fh::GameObject* button = bg ? bg->findChild("btn_wujin_double") : nullptr;
  if (!button) return;
  CommonUtil::setShown(button->findChild("lock"), false);
  if (fh::GameObject* desc = button->findChild("desc"))
    if (auto* label = desc->getComponent<LanguageComponent>()) {
      // Replaces the label's text key rather than its text, so the line stays localized; refresh
      // then applies the new key.
      label->key = kOnlineMatchKey;
      label->refresh();
    }
}

void ChoiceModeLayer::onClickClose() {
  letHeroSpin();
  // The backdrop goes dead at once, so a second tap (or Escape) while the panel slides out does
  // nothing.
  if (isClosing_) return;
  isClosing_ = true;
  if (auto* backdrop = gameObject().getComponent<fh::Button>()) backdrop->interactable = false;
  fh::GameObject* panel = bg.get();
  if (!panel) {
    close();
    return;
  }
  fh::Tween::killTweensOf(panel);  // a close during the slide-in starts from where the panel is
  fh::Ref<fh::GameObject> self = gameObject().ref();
  // Goes down by moveY from the current place: with moveY 900, a panel caught at -300 ends at
  // -1200.
  fh::Tween::moveLocalY(panel, panel->transform().localPosition().y - moveY, aniTime).onComplete([self] {
    fh::GameObject::destroy(self);
  });
}
