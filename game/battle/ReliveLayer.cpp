/*
 * Runs the choice between reviving and ending the battle. start holds the joystick in this
 * object's name; either choice, once it goes through, plays the closing animation, then releases
 * that hold, destroys the layer and hands over to GameScript. The callbacks capture a reference
 * instead of `this`, since the layer may be gone when they run.
 */
#include "game/battle/ReliveLayer.h"

#include "game/battle/GameScript.h"
#include "game/battle/RockerScript.h"
#include "game/common/AudioScript.h"
#include "game/data/LanguageManager.h"
#include "game/platform/AdUtil.h"
#include "game/shell/LayerManager.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(ReliveLayer)

void ReliveLayer::reflect(fh::Reflect<ReliveLayer>& r) {
  r.handler("onClickYes", &ReliveLayer::onClickYes).handler("onClickNo", &ReliveLayer::onClickNo);
}

void ReliveLayer::onClickYes() {
  AudioScript::playClick();
  fh::Ref<fh::GameObject> self = gameObject().ref();
  const bool shown = AdUtil::showVideoAd(
      &gameObject(),
      [self](bool watched) {
        fh::GameObject* obj = self.get();
        // Without a watched advertisement the layer stays up, so the player can choose again.
        if (!watched || !obj) return;
        LayerManager::layerCloseAni(obj->findChild("bg"), [self] {
          // The hold is keyed by this object, so it is let go before the object is destroyed.
          RockerScript::release(self.get());
          fh::GameObject::destroy(self);
          if (GameScript* game = GameScript::s_instance.get()) game->heroRelive();
        });
      },
      "复活");
  if (!shown) ToastScript::show(LanguageManager::getValueByKey("no_ad"));
}

void ReliveLayer::onClickNo() {
  AudioScript::playClick();
  fh::Ref<fh::GameObject> self = gameObject().ref();
  LayerManager::layerCloseAni(gameObject().findChild("bg"), [self] {
    RockerScript::release(self.get());
    fh::GameObject::destroy(self);
    if (GameScript* game = GameScript::s_instance.get()) game->gameResult();
  });
}

void ReliveLayer::start() {
  RockerScript::hold(&gameObject());
  LayerManager::layerShowAni(gameObject().findChild("bg"));
}
