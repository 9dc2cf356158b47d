#include "game/battle/ReliveLayer.h"

#include "game/battle/GameScript.h"
#include "game/common/AudioScript.h"
#include "game/data/LanguageManager.h"
#include "game/platform/AdUtil.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(ReliveLayer)

namespace {

void playClick() {
  if (AudioScript* audio = AudioScript::getInstance()) audio->playSound("Audios/click_main_tab");
}

}  // namespace

void ReliveLayer::reflect(fh::Reflect<ReliveLayer>& r) {
  r.handler("onClickYes", &ReliveLayer::onClickYes).handler("onClickNo", &ReliveLayer::onClickNo);
}

void ReliveLayer::onClickYes() {
  playClick();
  fh::Ref<fh::GameObject> self = gameObject().ref();
  const bool shown = AdUtil::showVideoAd(
      &gameObject(),
      [self](bool watched) {
        if (!watched) return;
        fh::GameObject::destroy(self);
        if (GameScript* game = GameScript::s_instance.get()) game->heroRelive();
      },
      "复活");
  if (!shown) ToastScript::show(LanguageManager::getValueByKey("no_ad"));
}

void ReliveLayer::onClickNo() {
  playClick();
  fh::GameObject::destroy(&gameObject());
  if (GameScript* game = GameScript::s_instance.get()) game->gameResult();
}
