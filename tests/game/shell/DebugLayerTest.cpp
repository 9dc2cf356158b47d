// The debug panel on its shipped template over the real main menu, and in a battle: the
// frame-rate button, the grants, the level-up, the wipe, the battle buttons and the counters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "game/battle/HeroScript.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/UserLevelEntity.h"
#include "game/enemies/EnemyScript.h"
#include "tests/game/shell/StartSceneTest.h"

namespace {

// These tests press the debug panel's buttons by their path and read the results back from the
// profile, the store, the engine, the battle and the menu's top bar. The panel is opened through
// LayerManager over what the test has prepared: the bare start fixture, the main menu, or a battle
// entered from it. What the buttons change can outlive the panel, as with the hero's table row or
// the engine's frame rate, while the panel's own counters begin again each time it opens.
class DebugLayerTest : public shell_test::StartSceneTest {
protected:
  DebugLayer* openPanel() {
    LayerManager::showLayer(LayerManager::Layer::DebugLayer, true, false);
    world->step();
    return DebugLayer::s_instance.get();
  }
  // Needs the panel to be open. The button is clicked without asking whether it is shown or
  // enabled, and a missing object fails the test but leaves only this helper, so the caller goes
  // on.
  void click(const std::string& path) {
    fh::GameObject* obj = world->find("Canvas_High/DebugLayer/" + path);
    ASSERT_NE(obj, nullptr) << path;
    obj->getComponent<fh::Button>()->click();
  }
};

TEST_F(DebugLayerTest, TheFrameRateButtonCyclesSixtyTenThirtySixty) {
  ASSERT_NE(openPanel(), nullptr);
  EXPECT_EQ(textAt("Canvas_High/DebugLayer/btn_fps/Text"), "帧率60");
  struct Step {
    const char* label;
    int fps;
  };
  // The fourth step repeats the first, which shows that the cycle wraps: 60, 10, 30, 60, 10.
  for (const Step& s : {Step{"帧率10", 10}, Step{"帧率30", 30}, Step{"帧率60", 60}, Step{"帧率10", 10}}) {
    click("btn_fps");
    EXPECT_EQ(textAt("Canvas_High/DebugLayer/btn_fps/Text"), s.label);
    EXPECT_EQ(world->engine().targetFrameRate(), s.fps) << s.label;
  }
  EXPECT_EQ(UserData::getInstance()->getFpsLevel(), 2) << "not stored";
  // The button chooses the next rate from its own label, so a label it does not know changes
  // neither the text nor the engine, which keeps the 10 of the last step.
  world->findComponent<fh::Text>("Canvas_High/DebugLayer/btn_fps/Text")->setText("帧率99");
  click("btn_fps");
  EXPECT_EQ(textAt("Canvas_High/DebugLayer/btn_fps/Text"), "帧率99") << "any other label: nothing";
  EXPECT_EQ(world->engine().targetFrameRate(), 10);
}

TEST_F(DebugLayerTest, UpgradeRaisesOneLevelBelowTheTopAndAtItOnlySaysSo) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  DebugLayer* panel = openPanel();
  UserData* user = UserData::getInstance();
  ASSERT_EQ(user->getUserLevel(), 1);
  panel->onClickUpgrade();
  // One point above the threshold of level 2, so the player lands just inside the new level.
  EXPECT_EQ(user->getUserExp(), UserLevelEntity::getInstance()->getDataById(2)->exp + 1);
  EXPECT_EQ(user->getUserLevel(), 2);
  EXPECT_EQ(lastToast(), "升级成功,当前等级2");
  EXPECT_EQ(textAt("Canvas_High/MainLayer/top/btn_exp/levelBadge/text_level"), "2") << "the top bar at once";

  const int top = user->getMaxLevel();
  // Five points over the top threshold, where a normal upgrade would give one. If the button still
  // wrote the experience at the top level, the value would change and the check below would
  // notice.
  user->setUserExp(UserLevelEntity::getInstance()->getDataById(top)->exp + 5);
  const int exp = user->getUserExp();
  panel->onClickUpgrade();
  EXPECT_EQ(lastToast(), "当前已满级");
  EXPECT_EQ(user->getUserExp(), exp);
  EXPECT_EQ(user->getUserLevel(), top);
}

TEST_F(DebugLayerTest, GrantsReachTheProfileAndTheTopBar) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  ASSERT_NE(openPanel(), nullptr);
  UserData* user = UserData::getInstance();
  struct Grant {
    const char* button;
    const char* toast;  // "" for none
  };
  for (const Grant& g : {Grant{"items/btn_addGold", "金币+10000"}, Grant{"items/btn_addDiamonds", "钻石+1000"},
                         Grant{"items/btn_addPoint", "点数+100"}, Grant{"items/btn_addExp100", ""},
                         Grant{"items/btn_addExp1000", ""}}) {
    world->log().clear();
    // Buttons that grant silently have no text to compare, so for them the number of toasts has to
    // stay the same.
    const size_t before = toasts().size();
    click(g.button);
    if (*g.toast) EXPECT_EQ(lastToast(), g.toast) << g.button;
    else EXPECT_EQ(toasts().size(), before) << g.button;
  }
  EXPECT_EQ(user->getMaterial(MaterialType::Gold), 10000);
  EXPECT_EQ(user->getMaterial(MaterialType::Diamond), 1000);
  EXPECT_EQ(user->getMaterial(MaterialType::Talent), 100);
  EXPECT_EQ(user->getUserExp(), 1100) << "the two experience buttons pass 100 and 1000";
  // The top bar shortens large amounts: 10000 is written as 1.0w, w standing for ten thousand.
  EXPECT_EQ(textAt("Canvas_High/MainLayer/top/gold/text_gold"), "1.0w");
  EXPECT_EQ(textAt("Canvas_High/MainLayer/top/btn_exp/levelBadge/text_level"), std::to_string(user->getUserLevel()));
}

TEST_F(DebugLayerTest, ClearDataWipesTheStoreAndLeavesTheProfileInMemory) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  UserData* user = UserData::getInstance();
  user->setName("Keeper");
  user->changeMaterial(MaterialType::Gold, 300);
  // Written straight to the store and not through the profile, to show that the wipe takes such
  // keys too.
  fh::KeyValueStore::shared().setInt("GiftKey_FOURHEROES", 1);
  openPanel();
  click("items/btn_clearData");
  EXPECT_EQ(lastToast(), "清空完毕,请重启游戏");
  for (const char* key : {"name", "material_1", "GiftKey_FOURHEROES", "guideStep"})
    EXPECT_FALSE(fh::KeyValueStore::shared().hasKey(key)) << key;
  EXPECT_EQ(user->getName(), "Keeper") << "memory keeps its values until the next start";
  // Dropping the instance and calling init plays the part of a restart: the new profile is read
  // from the emptied store, so the name is gone and the guide is back at its first step.
  UserData::resetInstance();
  UserData::getInstance()->init();
  EXPECT_NE(UserData::getInstance()->getName(), "Keeper");
  EXPECT_EQ(UserData::getInstance()->getGuideStep(), GuideStep::FirstEnterMainLayer);
}

TEST_F(DebugLayerTest, BattleButtonsOutsideABattleOnlySaySo) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  ASSERT_NE(openPanel(), nullptr);
  // The speeds are copied before the presses, because the speed buttons write to table rows when a
  // battle runs; the comparison at the end shows that no row changed here.
  std::vector<float> speeds;
  for (const HeroConfigData& row : HeroConfigEntity::getInstance()->dataList) speeds.push_back(row.speed);
  for (const char* button : {"items/btn_wudi", "items/btn_passLevel", "items/btn_jianMapLevel", "items/btn_jiaMapLevel",
                             "items/btn_addSpeed", "items/btn_subSpeed"}) {
    // Each button raises the same text, so only the growing count proves that this press made a
    // toast of its own.
    const size_t before = toasts().size();
    click(button);
    EXPECT_EQ(toasts().size(), before + 1) << button;
    EXPECT_EQ(lastToast(), "当前不在游戏内") << button;
  }
  EXPECT_EQ(textAt("Canvas_High/DebugLayer/items/btn_wudi/Text"), "无敌:关");
  std::vector<float> after;
  for (const HeroConfigData& row : HeroConfigEntity::getInstance()->dataList) after.push_back(row.speed);
  EXPECT_EQ(after, speeds);
}

TEST_F(DebugLayerTest, InABattleTheButtonsActOnTheHeroTheEnemiesAndTheLevelCounter) {
  GameScript* battle = battleFromMenu();
  ASSERT_NE(battle, nullptr);
  HeroScript* hero = battle->myHeroScript.get();
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(openPanel(), nullptr);

  click("items/btn_wudi");
  EXPECT_TRUE(hero->isWuDi);
  EXPECT_EQ(textAt("Canvas_High/DebugLayer/items/btn_wudi/Text"), "无敌:开");
  click("items/btn_wudi");
  EXPECT_FALSE(hero->isWuDi);
  EXPECT_EQ(textAt("Canvas_High/DebugLayer/items/btn_wudi/Text"), "无敌:关");

  ASSERT_NE(EnemyManager::firstLivingEnemy(), nullptr) << "level 1 has enemies";
  click("items/btn_passLevel");
  EXPECT_EQ(EnemyManager::firstLivingEnemy(), nullptr);
  EXPECT_TRUE(EnemyManager::list.empty());

  ASSERT_EQ(battle->curMap, 1);
  // The toast names the level after curMap. Pressed at 1, the counter stays at 1 and the toast
  // says 2; the next button raises it to 2 and the toast says 3.
  click("items/btn_jianMapLevel");
  EXPECT_EQ(battle->curMap, 1) << "at least 1";
  EXPECT_EQ(lastToast(), "下一关是2");
  click("items/btn_jiaMapLevel");
  EXPECT_EQ(battle->curMap, 2);
  EXPECT_EQ(lastToast(), "下一关是3");

  ASSERT_NE(hero->heroConfigData, nullptr);
  // Copied by value, since the clicks change the row that heroConfigData points to.
  const float speed = hero->heroConfigData->speed;
  click("items/btn_addSpeed");
  EXPECT_FLOAT_EQ(hero->heroConfigData->speed, speed + 5);
  EXPECT_EQ(lastToast(), "移速+5");
  EXPECT_FLOAT_EQ(HeroConfigEntity::getInstance()->getDataById(hero->heroConfigData->id)->speed, speed + 5)
      << "the shared table row, for the rest of the run";
  // The speed stands 5 above the start, so two presses of minus 5 end at 5 below it.
  click("items/btn_subSpeed");
  click("items/btn_subSpeed");
  EXPECT_FLOAT_EQ(hero->heroConfigData->speed, speed - 5);
  EXPECT_EQ(lastToast(), "移速-5");
}

TEST_F(DebugLayerTest, TheCountersStartAtZeroEachTimeThePanelOpens) {
  DebugLayer* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  panel->addReqCount();
  panel->addBackCount();
  panel->addBackCount();
  EXPECT_EQ(textAt("Canvas_High/DebugLayer/text_reqCount"), "请求:1");
  EXPECT_EQ(textAt("Canvas_High/DebugLayer/text_backCount"), "返回:2");

  click("btn_close");
  EXPECT_FALSE(DebugLayer::s_instance) << "cleared at once";
  // The instance pointer is checked before any step, the object's absence from the scene after
  // one.
  world->step();
  EXPECT_EQ(world->find("Canvas_High/DebugLayer"), nullptr);
  panel = openPanel();
  ASSERT_NE(panel, nullptr);
  // The one request and two returns counted earlier belong to the closed panel, so the next
  // request reads 1 and not 2.
  EXPECT_EQ(panel->reqCount, 0);
  EXPECT_EQ(textAt("Canvas_High/DebugLayer/text_reqCount"), "请求:0");
  panel->addReqCount();
  EXPECT_EQ(textAt("Canvas_High/DebugLayer/text_reqCount"), "请求:1");
}

}  // namespace
