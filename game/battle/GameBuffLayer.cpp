/*
 * Runs the buff choice as a small timed sequence. start sorts the buff table into three pools and
 * calls loadBuff, which repeats onInvoke; each call draws a pool, then a row in it, moves that row
 * to showBuffList and paints the matching slot. onClickBuff reads the same list by slot index,
 * hands the row to the hero, and opens the door once the panel has shrunk. The joystick is held
 * from onCreated until that moment.
 */
#include "game/battle/GameBuffLayer.h"

#include <string>

#include "engine/core/log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/battle/RockerScript.h"
#include "game/common/AtlasUtil.h"
#include "game/common/RandomUtil.h"
#include "game/data/GameBuffEntity.h"
#include "game/data/UserData.h"
#include "game/shell/Consts.h"
#include "game/shell/GuideTalkLayer.h"
#include "game/shell/LayerManager.h"

FH_REGISTER_COMPONENT(GameBuffLayer)

namespace {

// After the first pick of the tutorial battle: one more text before the hero may walk on.
void showMoveForwardGuide() {
  fh::GameObject* layer = LayerManager::showLayer(LayerManager::Layer::GuideTalkLayer, true, false);
  GuideTalkLayer* talk = layer ? layer->getComponent<GuideTalkLayer>() : nullptr;
  if (!talk) {
    // Never leave the player without a joystick; the step stays, so the text comes next time.
    fh::log().error("GameBuffLayer: the layer GuideTalkLayer could not be shown; tutorial text skipped");
    return;
  }
  // The hold is taken in the talk layer's name, and the callback must release it in the same name.
  // It keeps a ref because it runs long after this function has returned.
  RockerScript::hold(layer);
  fh::Ref<fh::GameObject> talkObj = layer->ref();
  talk->init({Consts::guide_tip_moveForward}, [talkObj] {
    RockerScript::release(talkObj.get());
    UserData::getInstance()->addGuideStep();
  });
}

}  // namespace

void GameBuffLayer::reflect(fh::Reflect<GameBuffLayer>& r) {
  r.field("zhongzi", &GameBuffLayer::zhongzi)
      .readable("showBuffCount", [](const GameBuffLayer& l) { return static_cast<int>(l.showBuffList.size()); })
      .handler("onClickBuff", &GameBuffLayer::onClickBuff)
      .handler("onClickChange", &GameBuffLayer::onClickChange)
      .handler("onInvoke", &GameBuffLayer::onInvoke);
}

void GameBuffLayer::onClickBuff(int index) {
  // Slots fill one after another, so a tap may come when showBuffList is still shorter than three.
  if (isPicked || index < 0 || index >= static_cast<int>(showBuffList.size())) return;
  // One pick per screen: the panel stays tappable while it shrinks.
  isPicked = true;
  // Stops a deal that is still running, so no further card appears after the pick.
  cancelInvoke("onInvoke");
  GameScript* game = GameScript::s_instance.get();
  const GameBuffData* picked = showBuffList[static_cast<size_t>(index)];
  fh::log().info("GameBuffLayer: slot {} picked: buff {} \"{}\"", index, picked->id, picked->desc);
  if (HeroScript* me = game ? game->myHeroScript.get() : nullptr)
    me->addBuff(picked);
  else
    fh::log().error("GameBuffLayer.onClickBuff: no local hero; the buff is lost");
  // The callback runs when the panel has shrunk, so it holds a ref instead of this. The door opens
  // even if the layer has gone by then.
  fh::Ref<GameBuffLayer> self = ref<GameBuffLayer>();
  LayerManager::layerCloseAni(gameObject().findChild("bg"), [self] {
    if (GameBuffLayer* l = self.get()) {
      RockerScript::release(&l->gameObject());
      l->close();
    }
    if (GameScript* g = GameScript::s_instance.get()) g->openDoor();
    if (UserData::getInstance()->getGuideStep() == GuideStep::FirstEnterGame) showMoveForwardGuide();
  });
}

void GameBuffLayer::onClickChange() {
  // Scale 0 takes the button out of reach, which limits the screen to one re-deal.
  if (fh::GameObject* btn = gameObject().findChild("bg/btn_change")) btn->transform().setLocalScale(0.0f);
  loadBuff();
}

void GameBuffLayer::loadBuff() {
  // Only the shown list is emptied. Rows already dealt have left their pools, so a re-deal cannot
  // bring one of them back.
  showBuffList.clear();
  invokeRepeating("onInvoke", 0.01f, 0.03f);
}

void GameBuffLayer::onInvoke() {
  if (showBuffList.size() >= 3) {
    cancelInvoke("onInvoke");
    return;
  }
  if (buffList_1.empty() && buffList_2.empty() && buffList_3.empty()) {
    // Nothing left to deal: the remaining slots stay as they are.
    cancelInvoke("onInvoke");
    return;
  }
  // Gives the two draws of a call different seeds: starting from 0, the first call uses 2 and 3,
  // the second 5 and 6.
  zhongzi += 2;
  const int a = RandomUtil::getRandom(1, 100, zhongzi);
  // A draw below 60 takes quality 1, 60 to 89 quality 2 and 90 or more quality 3; 75, for example,
  // takes quality 2.
  std::vector<const GameBuffData*>& pool = a >= 90 ? buffList_3 : (a >= 60 ? buffList_2 : buffList_1);
  zhongzi += 1;
  // An empty pool deals nothing; the next call draws again with new seeds.
  if (pool.empty()) return;
  const int i = RandomUtil::getRandom(0, static_cast<int>(pool.size()) - 1, zhongzi);
  const GameBuffData* data = pool[static_cast<size_t>(i)];
  // The pool is a reference to the member list, so this removal lasts and keeps the cards of one
  // screen different.
  pool.erase(pool.begin() + i);
  showBuffList.push_back(data);

  // The row is already in the list, so the first card has size 1 and goes to slot 0.
  const std::string slotPath = "bg/buff" + std::to_string(showBuffList.size() - 1);
  fh::GameObject* slot = gameObject().findChild(slotPath);
  if (!slot) {
    fh::log().error("GameBuffLayer: the template has no slot \"{}\"", slotPath);
  } else {
    if (fh::GameObject* t = slot->findChild("Text"))
      if (fh::Text* text = t->getComponent<fh::Text>()) text->setText(data->desc);
    if (fh::GameObject* icon = slot->findChild("Image"))
      if (fh::Image* img = icon->getComponent<fh::Image>()) {
        img->setSprite(AtlasUtil::getAtlas_icon(), data->icon);
        img->setAlpha(1.0f);  // the template keeps undealt icons clear
      }
    if (fh::Image* frame = slot->getComponent<fh::Image>())
      frame->setSprite(AtlasUtil::getAtlas_game(), "buffbg_" + std::to_string(data->quality));
  }
  if (showBuffList.size() >= 3) cancelInvoke("onInvoke");
}

void GameBuffLayer::onCreated() {
  s_instance = ref<GameBuffLayer>();
  RockerScript::hold(&gameObject());
}

void GameBuffLayer::start() {
  // The pools keep pointers to the rows, so the table's dataList must not be changed while this
  // screen is in use.
  for (const GameBuffData& row : GameBuffEntity::getInstance()->dataList) {
    switch (row.quality) {
      case 1: buffList_1.push_back(&row); break;
      case 2: buffList_2.push_back(&row); break;
      case 3: buffList_3.push_back(&row); break;
      default: break;  // other qualities are never dealt
    }
  }
  loadBuff();
  LayerManager::layerShowAni(gameObject().findChild("bg"));
}
