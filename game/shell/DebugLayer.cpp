/*
 * Handlers behind the debug panel's buttons, in two groups. One changes the player's profile
 * through UserData and works anywhere; the other acts on the running battle and first goes through
 * battleOrToast, which shows a toast and ends the action when there is none. The frame rate and
 * invincibility buttons keep their state in their own label text, so those texts are part of the
 * logic. addReqCount and addBackCount count up and show the totals.
 */
#include "game/shell/DebugLayer.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/Text.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/UserData.h"
#include "game/data/UserLevelEntity.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"
#include "game/shell/MainLayer.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(DebugLayer)

namespace {

constexpr const char* kNotInBattle = "当前不在游戏内";

// Experience and level changes do not go through the material handler: redraw the top bar here.
void refreshMenuTopBar() {
  if (MainLayer* menu = MainLayer::s_instance.get()) menu->refreshUI();
}

fh::Text* labelAt(fh::GameObject& root, const char* path) {
  fh::GameObject* obj = root.findChild(path);
  return obj ? obj->getComponent<fh::Text>() : nullptr;
}

// The running battle, or none after the toast that there is none.
GameScript* battleOrToast() {
  GameScript* battle = GameScript::s_instance.get();
  if (!battle) ToastScript::show(kNotInBattle);
  return battle;
}

void changeHeroSpeed(float delta, const char* toast) {
  GameScript* battle = battleOrToast();
  if (!battle) return;
  // Adds to the speed in the config object the hero points to, so whatever else reads that object
  // sees the change too. The toast appears even when there is no hero or config.
  if (HeroScript* hero = battle->myHeroScript.get())
    if (hero->heroConfigData) hero->heroConfigData->speed += delta;
  ToastScript::show(toast);
}

void changeMapCounter(int delta) {
  GameScript* battle = battleOrToast();
  if (!battle) return;
  // The counter stays at 1 or above: from 1, a step of -1 leaves 1 and the toast names stage 2.
  // From 3, a step of +1 gives 4 and the toast names 5.
  battle->curMap = std::max(1, battle->curMap + delta);
  ToastScript::show("下一关是" + std::to_string(battle->curMap + 1));
}

}  // namespace

void DebugLayer::reflect(fh::Reflect<DebugLayer>& r) {
  r.field("text_reqCount", &DebugLayer::text_reqCount)
      .field("text_backCount", &DebugLayer::text_backCount)
      .field("Text_fps", &DebugLayer::Text_fps)
      .field("Text_ping", &DebugLayer::Text_ping)
      .field("reqCount", &DebugLayer::reqCount)
      .field("backCount", &DebugLayer::backCount)
      .handler("onClickClose", &DebugLayer::onClickClose)
      .handler("onClickClearData", &DebugLayer::onClickClearData)
      .handler("onClickAddPoint", &DebugLayer::onClickAddPoint)
      .handler("onClickFps", &DebugLayer::onClickFps)
      .handler("onClickAddUserExp", &DebugLayer::onClickAddUserExp)
      .handler("onClickUpgrade", &DebugLayer::onClickUpgrade)
      .handler("addGold", &DebugLayer::addGold)
      .handler("addDiamonds", &DebugLayer::addDiamonds)
      .handler("onClickWuDi", &DebugLayer::onClickWuDi)
      .handler("onClickPassLevel", &DebugLayer::onClickPassLevel)
      .handler("onClickJianMapLevel", &DebugLayer::onClickJianMapLevel)
      .handler("onClickJiaMapLevel", &DebugLayer::onClickJiaMapLevel)
      .handler("onClickAddSpeed", &DebugLayer::onClickAddSpeed)
      .handler("onClickSubSpeed", &DebugLayer::onClickSubSpeed);
}

void DebugLayer::onCreated() { s_instance = ref<DebugLayer>(); }

void DebugLayer::addReqCount() {
  // The count goes up even without a label, so the number is right once one is set.
  ++reqCount;
  if (fh::Text* t = text_reqCount.get()) t->setText("请求:" + std::to_string(reqCount));
}

void DebugLayer::addBackCount() {
  ++backCount;
  if (fh::Text* t = text_backCount.get()) t->setText("返回:" + std::to_string(backCount));
}

void DebugLayer::onClickClose() {
  // Cleared before the destroy, so code that looks the panel up from here on no longer finds it.
  s_instance = {};
  fh::GameObject::destroy(&gameObject());
}

void DebugLayer::onClickClearData() {
  UserData::clearAllData();
  ToastScript::show("清空完毕,请重启游戏");
}

void DebugLayer::onClickAddPoint() {
  UserData::getInstance()->changeMaterial(MaterialType::Talent, 100);
  ToastScript::show("点数+100");
}

void DebugLayer::onClickFps() {
  fh::Text* label = labelAt(gameObject(), "btn_fps/Text");
  if (!label) return;
  struct Step {
    const char* from;
    const char* to;
    int fps;
  };
  // The label's current text selects the row, giving the cycle 60, 10, 30, 60. The texts must
  // match the label exactly; with any other text a press changes nothing.
  static constexpr Step kCycle[] = {{"帧率60", "帧率10", 10}, {"帧率10", "帧率30", 30}, {"帧率30", "帧率60", 60}};
  for (const Step& step : kCycle) {
    if (label->getText() != step.from) continue;
    label->setText(step.to);
    if (fh::Engine::exists()) fh::Engine::current().setTargetFrameRate(step.fps);
    // Leaving after the first match is essential. Each row's new text is the next row's starting
    // text, so from 60 the loop would otherwise run on through 10 and 30 and end at 60 again.
    return;
  }
}

void DebugLayer::onClickAddUserExp(int num) {
  UserData::getInstance()->addUserExp(num);
  refreshMenuTopBar();
}

void DebugLayer::onClickUpgrade() {
  UserData* user = UserData::getInstance();
  const int level = user->getUserLevel();
  // At the top level the table is not asked at all. A missing row for the next level ends in the
  // same toast as the top level.
  const UserLevelData* next = level < user->getMaxLevel() ? UserLevelEntity::getInstance()->getDataById(level + 1) : nullptr;
  if (!next) {
    ToastScript::show("当前已满级");
    return;
  }
  // Stores one point more than the next level's row names: a row with 100 sets 101. The toast's
  // level is worked out from the level read before this change.
  user->setUserExp(next->exp + 1);
  refreshMenuTopBar();
  ToastScript::show("升级成功,当前等级" + std::to_string(level + 1));
}

void DebugLayer::addGold() {
  UserData::getInstance()->changeMaterial(MaterialType::Gold, 10000);  // redraws the top bar itself
  ToastScript::show("金币+10000");
}

void DebugLayer::addDiamonds() {
  UserData::getInstance()->changeMaterial(MaterialType::Diamond, 1000);
  ToastScript::show("钻石+1000");
}

void DebugLayer::onClickWuDi() {
  GameScript* battle = battleOrToast();
  if (!battle) return;
  fh::Text* label = labelAt(gameObject(), "items/btn_wudi/Text");
  HeroScript* hero = battle->myHeroScript.get();
  if (!label) return;
  // The label decides the direction, not the hero's flag; without a hero the text still switches.
  if (label->getText() == "无敌:关") {
    if (hero) hero->isWuDi = true;
    label->setText("无敌:开");
  } else if (label->getText() == "无敌:开") {
    if (hero) hero->isWuDi = false;
    label->setText("无敌:关");
  }
}

void DebugLayer::onClickPassLevel() {
  // Checks just that a battle is running. The loop asks for the first living enemy anew each time
  // instead of walking the list, so enemies may leave it while they die.
  if (!battleOrToast()) return;
  // A dying enemy leaves the list at once, so this ends.
  while (EnemyScript* enemy = EnemyManager::firstLivingEnemy()) enemy->die(nullptr);
}

void DebugLayer::onClickJianMapLevel() { changeMapCounter(-1); }

void DebugLayer::onClickJiaMapLevel() { changeMapCounter(+1); }

void DebugLayer::onClickAddSpeed() { changeHeroSpeed(+5, "移速+5"); }

void DebugLayer::onClickSubSpeed() { changeHeroSpeed(-5, "移速-5"); }
