/*
 * Both buttons take the same path: the first tap sets isClosing_, the panel shrinks, and the
 * callback then releases the joystick and closes the layer. Exit goes on to end the battle through
 * GameScript::gameResult. The callbacks hold a ref because the battle may destroy the layer before
 * they run.
 */
#include "game/battle/GameExitLayer.h"

#include "game/battle/GameScript.h"
#include "game/battle/RockerScript.h"
#include "game/common/AudioScript.h"
#include "game/shell/LayerManager.h"

FH_REGISTER_COMPONENT(GameExitLayer)

void GameExitLayer::reflect(fh::Reflect<GameExitLayer>& r) {
  r.handler("onClickCancel", &GameExitLayer::onClickCancel).handler("onClickExit", &GameExitLayer::onClickExit);
}

void GameExitLayer::onClickCancel() {
  if (isClosing_) return;
  isClosing_ = true;
  AudioScript::playClick();
  fh::Ref<GameExitLayer> self = ref<GameExitLayer>();
  LayerManager::layerCloseAni(gameObject().findChild("bg"), [self] {
    GameExitLayer* l = self.get();
    if (!l) return;
    RockerScript::release(&l->gameObject());
    l->close();
  });
}

void GameExitLayer::onClickExit() {
  if (isClosing_) return;
  isClosing_ = true;
  AudioScript::playClick();
  fh::Ref<GameExitLayer> self = ref<GameExitLayer>();
  LayerManager::layerCloseAni(gameObject().findChild("bg"), [self] {
    if (GameExitLayer* l = self.get()) {
      // Cleared before gameResult runs, because the end of the battle destroys whatever layer
      // s_instance still names.
      if (s_instance.get() == l) s_instance = {};
      RockerScript::release(&l->gameObject());
      l->close();
    }
    // Stands outside the check above, so the battle ends even if the layer has already gone.
    if (GameScript* game = GameScript::s_instance.get()) game->gameResult();
  });
}

void GameExitLayer::onCreated() { s_instance = ref<GameExitLayer>(); }

void GameExitLayer::start() {
  RockerScript::hold(&gameObject());
  LayerManager::layerShowAni(gameObject().findChild("bg"));
}
