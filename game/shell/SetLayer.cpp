#include "game/shell/SetLayer.h"

#include "game/common/AudioScript.h"
#include "game/shell/LayerManager.h"
#include "game/shell/MainLayer.h"

FH_REGISTER_COMPONENT(SetLayer)

void SetLayer::reflect(fh::Reflect<SetLayer>& r) { r.handler("onClickClose", &SetLayer::onClickClose); }

void SetLayer::onCreated() { s_instance = ref<SetLayer>(); }

void SetLayer::start() { LayerManager::layerShowAni(gameObject().findChild("bg")); }

void SetLayer::onClickClose() {
  if (isClosing_) return;
  isClosing_ = true;
  if (AudioScript* audio = AudioScript::getInstance()) audio->playSound("Audios/click_main_tab");
  fh::Ref<fh::GameObject> self = gameObject().ref();
  LayerManager::layerCloseAni(gameObject().findChild("bg"), [self] {
    if (MainLayer* menu = MainLayer::s_instance.get()) menu->canRotateHeroArea = true;
    fh::GameObject::destroy(self);
  });
}
