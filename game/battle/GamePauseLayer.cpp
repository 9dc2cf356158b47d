/*
 * Fills the pause list once, in start, by copying a template entry for each buff of the local hero
 * and writing the buff's icon, quality frame, value and text into the copy. Buffs gained while the
 * screen is open are not added. The joystick is held from start until the closing animation has
 * ended.
 */
#include "game/battle/GamePauseLayer.h"

#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/battle/RockerScript.h"
#include "game/common/AtlasUtil.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/GameBuffEntity.h"
#include "game/shell/LayerManager.h"

FH_REGISTER_COMPONENT(GamePauseLayer)

std::string GamePauseLayer::percentText(float value) {
  // The g format drops trailing zeros, and seven digits hide float rounding: 0.25 becomes "25%"
  // and 0.125 becomes "12.5%".
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value * 100.0f));
  return std::string(buf) + "%";
}

void GamePauseLayer::reflect(fh::Reflect<GamePauseLayer>& r) {
  r.field("demo_item", &GamePauseLayer::demo_item)
      .field("list_content", &GamePauseLayer::list_content)
      .handler("onClickClose", &GamePauseLayer::onClickClose);
}

void GamePauseLayer::onClickClose() {
  if (isClosing_) return;
  isClosing_ = true;
  AudioScript::playClick();
  fh::Ref<fh::GameObject> self = gameObject().ref();
  LayerManager::layerCloseAni(gameObject().findChild("bg"), [self] {
    // Released before the object is destroyed, while the ref still leads to the holder.
    RockerScript::release(self.get());
    fh::GameObject::destroy(self);
  });
}

void GamePauseLayer::start() {
  // Comes before the early returns below, so the joystick is disabled even when there is nothing
  // to list.
  RockerScript::hold(&gameObject());
  LayerManager::layerShowAni(gameObject().findChild("bg"));

  GameScript* game = GameScript::s_instance.get();
  HeroScript* me = game ? game->myHeroScript.get() : nullptr;
  if (!me) return;
  fh::GameObject* item = demo_item.get();
  fh::GameObject* content = list_content.get();
  if (!item || !content) {
    // A missing template matters only when there are buffs to show, so an empty list passes
    // without an error.
    if (!me->buffList.empty()) fh::log().error("GamePauseLayer: demo_item or list_content is not set; buffs not listed");
    return;
  }
  std::string listed;
  int k = 0;
  for (const GameBuffData* buff : me->buffList) {
    if (!buff) continue;
    // Named by place ("item0", "item1"...), so that each entry can be found by its path.
    fh::Ref<fh::GameObject> entry = fh::Prefab::clone(*item, content);
    // k counts only the entries made, so a null buff leaves no gap in the names.
    entry->setName("item" + std::to_string(k++));
    listed += " " + std::to_string(buff->id);
    // Switched on explicitly, so the template itself may be kept inactive.
    entry->setActive(true);
    if (auto* frame = entry->getComponent<fh::Image>())
      frame->setSprite(AtlasUtil::getAtlas_game(), "buffbg_small_" + std::to_string(buff->quality));
    if (fh::GameObject* icon = entry->findChild("icon"))
      if (auto* img = icon->getComponent<fh::Image>()) img->setSprite(AtlasUtil::getAtlas_icon(), buff->icon);
    if (fh::GameObject* num = entry->findChild("num"))
      if (auto* text = num->getComponent<fh::Text>()) text->setText(percentText(buff->value));
    // The number alone does not say which buff it is: the entry may also show the description.
    if (fh::GameObject* desc = entry->findChild("desc"))
      if (auto* text = desc->getComponent<fh::Text>()) text->setText(buff->desc);
  }
  // Each id brings its own leading space, which is why the format has none after the colon.
  fh::log().info("GamePauseLayer: {} buffs listed:{}", k, listed);
}
