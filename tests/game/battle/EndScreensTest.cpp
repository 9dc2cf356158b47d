// The battle's end and pause screens on the shipped templates and a fixture level table
// (tests/resources/Battle/Screens/datas/mapLevel.json: theme 1 levels 1..4 pay 10, 20, 30, 40
// gold and 4, 6, 10, 12 experience; theme 2 level 1 pays 50 gold): the result's sums, bonuses and
// payment, its close back to the menu, the exit screen, the pause list and the revive offer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/battle/GameBuffLayer.h"
#include "game/battle/GameExitLayer.h"
#include "game/battle/GamePauseLayer.h"
#include "game/battle/GameResultLayer.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/battle/ReliveLayer.h"
#include "game/battle/RockerScript.h"
#include "game/data/LanguageManager.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/shell/Global.h"
#include "game/shell/LayerManager.h"
#include "game/shell/MainLayer.h"
#include "game/shell/ToastScript.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace {

std::string textAt(fh::GameObject* root, const std::string& path) {
  fh::GameObject* o = root ? root->findChild(path) : nullptr;
  fh::Text* t = o ? o->getComponent<fh::Text>() : nullptr;
  return t ? t->getText() : "<none>";
}

class EndScreensTest : public ::testing::Test {
protected:
  void SetUp() override {
    world_ = std::make_unique<fh::test::TestWorld>();
    const std::string screens = FH_TEST_RESOURCES_DIR "/Battle/Screens";
    // The fixture folder comes first so that its small mapLevel.json is found before a shipped
    // table of the same name; the later roots supply the templates and remaining data.
    fh::resources().setRoots({screens, FH_TEST_RESOURCES_DIR, FH_RESOURCES_DIR, FH_GENERATED_DIR});
    fh::test::resetGameState();

    fh::GameObject* normal = nullptr;
    fh::GameObject* high = nullptr;
    fh::Canvas::createStandard(&normal, &high);
    fh::GameObject* rootObj = world_->create("Global").get();
    // Deactivated before the component is added, which is why the canvases, the menu world and
    // s_instance are assigned by hand below.
    rootObj->setActive(false);  // the root's start-up is not under test
    Global* root = rootObj->addComponent<Global>();
    root->canvas = normal->ref();
    root->canvas_high = high->ref();
    mainWorld_ = world_->create("MainWorld").get();
    root->mainWorld = mainWorld_->ref();
    Global::s_instance = root->ref<Global>();

    fh::GameObject* rockerObj = world_->create("rocker").get();
    // The same arrangement as for the root: the stick exists and can be switched on and off, but
    // its object stays inactive, so its instance is set by hand.
    rockerObj->setActive(false);
    rocker_ = rockerObj->addComponent<RockerScript>();
    RockerScript::s_instance = rocker_->ref<RockerScript>();

    game_ = world_->create("GameWorld")->addComponent<GameScript>();
    // The hero is a child of the battle world and goes with it when a result screen closes; hero_
    // and game_ must not be used after that.
    hero_ = world_->create("Hero", &game_->gameObject())->addComponent<HeroScript>();
    game_->myHeroScript = hero_->ref<HeroScript>();
    // The battle's start-up runs in this frame, so the references above have to be in place before
    // it.
    world_->step();
    ASSERT_FALSE(mainWorld_->activeSelf()) << "the battle switches the menu world off";
  }
  void TearDown() override {
    fh::test::resetGameState();
    world_.reset();
  }

  // The first flag decides the canvas: with false the layer appears under Canvas, with true, as
  // for the exit screen, under Canvas_High. The result is null when the layer could not be shown.
  GameResultLayer* showResult() {
    fh::GameObject* obj = LayerManager::showLayer(LayerManager::Layer::GameResultLayer, false, false);
    return obj ? obj->getComponent<GameResultLayer>() : nullptr;
  }
  // Reads the live balance. It carries over from one case to the next, so tests compare
  // differences and not totals.
  int gold() const { return UserData::getInstance()->getMaterial(MaterialType::Gold); }
  int exp() const { return UserData::getInstance()->getUserExp(); }

  std::unique_ptr<fh::test::TestWorld> world_;
  fh::GameObject* mainWorld_ = nullptr;
  RockerScript* rocker_ = nullptr;
  GameScript* game_ = nullptr;
  HeroScript* hero_ = nullptr;
};

// The bonuses are fractions of the summed reward, and gold and exp are the expected payment with
// the bonus included.
struct RewardCase {
  int theme, level;
  float goldBonus, expBonus;
  int gold, exp;
};

TEST_F(EndScreensTest, ResultSumsThePassedLevelsAddsTruncatedBonusesAndPaysOnOpening) {
  // Rewards add up from level 1 to the given level, and each bonus is a truncated share of that
  // sum. Theme 1 level 3 has 10 + 20 + 30 = 60 gold, plus 60 * 0.5 = 30, which makes 90; its
  // experience is 4 + 6 + 10 = 20 without a bonus. Level 9 stops at the table's four rows: 100
  // gold and 32 experience.
  const RewardCase cases[] = {
      {1, 3, 0.5f, 0.0f, 90, 20},   // 60 + 30
      {1, 0, 0.5f, 0.5f, 0, 0},     // nothing passed: no bonus either
      {2, 1, 0.01f, 0.0f, 50, 0},   // trunc(0.5) adds nothing
      {1, 2, 0.0f, 0.25f, 30, 12},  // 10 + trunc(2.5)
      {1, 9, 0.0f, 0.0f, 100, 32},  // levels beyond the table add nothing
  };
  for (const RewardCase& c : cases) {
    SCOPED_TRACE("theme " + std::to_string(c.theme) + " level " + std::to_string(c.level));
    // The bonuses have to be on the hero before init, which computes and pays the reward at once,
    // with no frame in between.
    hero_->addGameResultGold = c.goldBonus;
    hero_->addGameResultExp = c.expBonus;
    const int gold0 = gold();
    const int exp0 = exp();
    GameResultLayer* result = showResult();
    ASSERT_NE(result, nullptr);
    result->init(c.theme, c.level);
    fh::GameObject* obj = &result->gameObject();
    EXPECT_EQ(textAt(obj, "bg/Text_level"), "关卡 " + std::to_string(c.level));
    EXPECT_EQ(textAt(obj, "bg/gold/Text_gold"), "+" + std::to_string(c.gold));
    EXPECT_EQ(textAt(obj, "bg/exp/Text_exp"), "+" + std::to_string(c.exp));
    EXPECT_EQ(gold() - gold0, c.gold) << "paid when the screen opens";
    EXPECT_EQ(exp() - exp0, c.exp);
    // The same screen told twice pays once.
    result->init(c.theme, c.level);
    EXPECT_EQ(gold() - gold0, c.gold);
    // The step lets the destruction take effect, so the next case opens its own screen instead of
    // meeting this one.
    fh::GameObject::destroy(obj);
    world_->step();
  }
}

TEST_F(EndScreensTest, ResultDisablesTheStickAndCloseTearsTheBattleDown) {
  fh::GameObject* enemy = world_->create("enemy").get();
  // The list is static and outlives the battle's objects, so closing has to empty it; a listed
  // enemy makes that visible.
  EnemyManager::addEnemy(enemy);
  GameResultLayer* result = showResult();
  ASSERT_NE(result, nullptr);
  result->init(1, 1);
  world_->step();
  EXPECT_FALSE(rocker_->isEnable);
  // Both objects are destroyed during the test. A Ref can still be asked whether its object lives,
  // where a raw pointer would dangle.
  fh::Ref<fh::GameObject> resultObj = result->gameObject().ref();
  fh::Ref<fh::GameObject> gameObj = game_->gameObject().ref();
  result->onClickClose();
  result->onClickClose();  // a second tap while it shrinks
  world_->runFor(0.2f);
  EXPECT_TRUE(resultObj.valid()) << "the panel shrinks first";
  world_->runFor(0.3f);
  EXPECT_FALSE(resultObj.valid());
  EXPECT_FALSE(gameObj.valid()) << "the battle world goes";
  EXPECT_TRUE(EnemyManager::list.empty());
  EXPECT_TRUE(mainWorld_->activeSelf());
  // The menu comes back on the high canvas, once for the two taps.
  world_->step();
  int menus = 0;
  // Layers already marked for destruction are left out, so the count is of menus that stay; a
  // second tap that was not ignored could add another.
  for (const auto& layer : Global::s_instance->canvas_high->children())
    if (layer->getComponent<MainLayer>() && !layer->isDestroying()) ++menus;
  EXPECT_EQ(menus, 1);
  EXPECT_TRUE(MainLayer::s_instance);
}

// A full clear and a defeat look apart at a glance; the texts stay what they are.
TEST_F(EndScreensTest, AFullClearAndADefeatLookApart) {
  struct Case {
    int level;
    bool heroDead, cleared;
  };
  // Clearing needs both the last level and a living hero: level 16 with a dead hero is no clear,
  // and neither is a living hero at level 3 or 0.
  for (Case c : {Case{16, false, true}, Case{3, false, false}, Case{16, true, false}, Case{0, false, false}}) {
    SCOPED_TRACE(std::to_string(c.level) + (c.heroDead ? " dead" : ""));
    hero_->isDie = c.heroDead;
    GameResultLayer* result = showResult();
    ASSERT_NE(result, nullptr);
    result->init(1, c.level);  // theme 1 has sixteen levels (datas/map)
    fh::GameObject& layer = result->gameObject();
    EXPECT_EQ(result->isCleared, c.cleared);
    // The rays are hidden by a scale of 0 and not by deactivation, so the object is found in
    // either case.
    EXPECT_EQ(layer.findChild("rays")->transform().localScale().x, c.cleared ? 1 : 0);
    EXPECT_EQ(layer.findChild("bg/star_l")->getComponent<fh::Image>()->spriteRef().name, c.cleared ? "star_on" : "star_off");
    EXPECT_EQ(textAt(&layer, "bg/Text_level"), "关卡 " + std::to_string(c.level));
    EXPECT_NE(textAt(&layer, "bg/outcome"), "");
    fh::GameObject::destroy(&layer);
    world_->step();
  }
}

TEST_F(EndScreensTest, TheResultReadsInThePlayersLanguage) {
  struct Case {
    int language, level;
    const char *levelText, *outcome;
  };
  for (Case c : {Case{1, 3, "关卡 3", "再接再厉"}, Case{1, 16, "关卡 16", "全部通关！"}, Case{2, 3, "Stage 3", "Keep going!"},
                 Case{2, 16, "Stage 16", "All cleared!"}}) {
    SCOPED_TRACE(c.levelText);
    // The language is chosen before the layer is created and filled, so both the template's texts
    // and those set by init are produced under it.
    LanguageManager::setCurLanguageId(c.language);
    GameResultLayer* result = showResult();
    ASSERT_NE(result, nullptr);
    result->init(1, c.level);
    fh::GameObject& layer = result->gameObject();
    EXPECT_EQ(textAt(&layer, "bg/Text_level"), c.levelText);
    EXPECT_EQ(textAt(&layer, "bg/outcome"), c.outcome);
    fh::GameObject::destroy(&layer);
    world_->step();
  }
}

TEST_F(EndScreensTest, ExitRightAfterClearingAMapCountsThatMap) {
  game_->cur_Theme = 1;
  // No enemy is registered, so map 2 counts as passed: the result shows level 2 and pays 10 + 20 =
  // 30 gold.
  game_->curMap = 2;  // every enemy of level 2 is dead
  const int gold0 = gold();
  fh::GameObject* exitObj = LayerManager::showLayer(LayerManager::Layer::GameExitLayer, true, false);
  ASSERT_NE(exitObj, nullptr);
  auto* exitLayer = exitObj->getComponent<GameExitLayer>();
  EXPECT_EQ(GameExitLayer::s_instance.get(), exitLayer);
  world_->step();
  EXPECT_FALSE(rocker_->isEnable);
  exitLayer->onClickExit();
  // Half a second covers the exit screen's closing and the opening of the result, which lands on
  // the normal canvas while the exit screen was on the high one.
  world_->runFor(0.5f);
  EXPECT_EQ(world_->find("Canvas_High/GameExitLayer"), nullptr);
  fh::GameObject* resultObj = world_->find("Canvas/GameResultLayer");
  ASSERT_NE(resultObj, nullptr);
  EXPECT_EQ(textAt(resultObj, "bg/Text_level"), "关卡 2");
  EXPECT_EQ(gold() - gold0, 30);
}

TEST_F(EndScreensTest, ExitWithEnemiesAliveCountsOnlyTheLevelsBefore) {
  game_->cur_Theme = 1;
  game_->curMap = 2;
  // One listed enemy is enough to make map 2 unfinished, so the result falls back to 2 - 1 = 1.
  EnemyManager::addEnemy(world_->create("enemy").get());
  auto* exitLayer = LayerManager::showLayer(LayerManager::Layer::GameExitLayer, true, false)->getComponent<GameExitLayer>();
  world_->step();
  exitLayer->onClickExit();
  world_->runFor(0.5f);
  EXPECT_EQ(textAt(world_->find("Canvas/GameResultLayer"), "bg/Text_level"), "关卡 1");
}

TEST_F(EndScreensTest, CancelGivesTheStickBackAndTheBattleGoesOn) {
  auto* exitLayer = LayerManager::showLayer(LayerManager::Layer::GameExitLayer, true, false)->getComponent<GameExitLayer>();
  world_->step();
  EXPECT_FALSE(rocker_->isEnable);
  exitLayer->onClickCancel();
  world_->runFor(0.5f);
  EXPECT_TRUE(rocker_->isEnable);
  EXPECT_EQ(world_->find("Canvas_High/GameExitLayer"), nullptr);
  // Cancel and exit both close this layer; what sets cancel apart is that no result appears and
  // isGameOver stays false.
  EXPECT_EQ(world_->find("Canvas/GameResultLayer"), nullptr);
  EXPECT_FALSE(game_->isGameOver);
}

// Screens over screens: the stick comes back only when the last one that took it has gone.
struct StackCase {
  LayerManager::Layer under, over;
};

TEST_F(EndScreensTest, TheStickComesBackOnlyWhenTheLastScreenThatTookItCloses) {
  using L = LayerManager::Layer;
  // The upper screen closes first in each pair. If closing simply switched the stick on, it would
  // come back while the lower screen is still open.
  const StackCase cases[] = {{L::GameBuffLayer, L::GameExitLayer},
                             {L::GamePauseLayer, L::GameExitLayer},
                             {L::GameBuffLayer, L::GamePauseLayer}};
  auto open = [](L layer) { return LayerManager::showLayer(layer, layer == L::GameExitLayer, false); };
  // The three screens have different closing handlers. A screen carries one of these components,
  // so one branch acts, and the half second lets its animation end before the stick is checked.
  auto close = [this](fh::GameObject* screen) {
    if (auto* exit = screen->getComponent<GameExitLayer>()) exit->onClickCancel();
    if (auto* pause = screen->getComponent<GamePauseLayer>()) pause->onClickClose();
    // A buff choice closes by a pick, and a tap on a slot without a card is ignored; slot 0 must
    // have been dealt by now or the screen would stay open.
    if (auto* buff = screen->getComponent<GameBuffLayer>()) buff->onClickBuff(0);
    world_->runFor(0.5f);
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(std::string(LayerManager::layerName(c.under)) + " under " + std::string(LayerManager::layerName(c.over)));
    fh::GameObject* under = open(c.under);
    ASSERT_NE(under, nullptr);
    world_->runFor(0.2f);  // a buff choice deals its cards
    fh::GameObject* over = open(c.over);
    ASSERT_NE(over, nullptr);
    world_->step();
    EXPECT_FALSE(rocker_->isEnable);
    close(over);
    EXPECT_FALSE(rocker_->isEnable) << "the screen below still keeps the hero still";
    close(under);
    EXPECT_TRUE(rocker_->isEnable);
    // An enabled stick alone would not show a holder left behind; the count must be back at zero
    // before the next pair starts.
    EXPECT_EQ(rocker_->holderCount(), 0u);
  }
}

TEST_F(EndScreensTest, PercentTextKeepsAtMostSevenSignificantDigits) {
  const std::pair<float, const char*> cases[] = {
      {0.15f, "15%"}, {0.25f, "25%"}, {0.125f, "12.5%"}, {0.08f, "8%"}, {1.0f, "100%"}, {0.0f, "0%"}, {0.033f, "3.3%"},
  };
  // Most of these fractions have no exact float: 0.15f is about 0.150000006, and printing every
  // digit of its percentage would show the error. Seven significant digits round it back to 15,
  // while 12.5 keeps its decimal.
  for (const auto& [value, text] : cases) EXPECT_EQ(GamePauseLayer::percentText(value), text) << value;
}

TEST_F(EndScreensTest, PauseListsThePickedBuffsInOrderWithFramesIconsAndPercents) {
  // The hero's list stores pointers to these locals, so they must live for as long as the pause
  // screen reads them.
  GameBuffData a{1, 3, "a", 0.15f, 1, 1, "buff_3"};
  GameBuffData b{2, 3, "b", 0.25f, 2, 1, "buff_4"};
  GameBuffData c{3, 3, "c", 0.125f, 3, 1, "buff_7"};
  hero_->buffList = {&a, &b, &c, &a};  // the same buff picked twice is listed twice
  fh::GameObject* obj = LayerManager::showLayer(LayerManager::Layer::GamePauseLayer, false, false);
  ASSERT_NE(obj, nullptr);
  auto* pause = obj->getComponent<GamePauseLayer>();
  world_->step();
  EXPECT_FALSE(rocker_->isEnable);
  ASSERT_NE(pause->list_content.get(), nullptr);
  const auto& entries = pause->list_content->children();
  // Four picks give exactly four children, each of them active; the hidden template is therefore
  // not among them and the index i matches the order of picking.
  ASSERT_EQ(entries.size(), 4u);
  const char* nums[] = {"15%", "25%", "12.5%", "15%"};
  const GameBuffData* rows[] = {&a, &b, &c, &a};
  for (size_t i = 0; i < 4; ++i) {
    fh::GameObject* e = entries[i].get();
    EXPECT_TRUE(e->activeInHierarchy());
    EXPECT_EQ(e->getComponent<fh::Image>()->spriteRef().name, "buffbg_small_" + std::to_string(rows[i]->quality));
    EXPECT_EQ(e->findChild("icon")->getComponent<fh::Image>()->spriteRef().name, rows[i]->icon);
    EXPECT_EQ(textAt(e, "num"), nums[i]);
  }
  EXPECT_FALSE(pause->demo_item->activeSelf()) << "the entry template stays hidden";
  pause->onClickClose();
  world_->runFor(0.5f);
  EXPECT_TRUE(rocker_->isEnable);
  EXPECT_EQ(world_->find("Canvas/GamePauseLayer"), nullptr);
}

TEST_F(EndScreensTest, ReliveYesShowsTheNoVideoToastAndStays) {
  // Built straight from its template instead of through showLayer, so the stick and the animation
  // checked below are the layer's own work.
  fh::Ref<fh::GameObject> obj = world_->instantiate("Prefabs/Layers/ReliveLayer", Global::s_instance->canvas.get());
  ASSERT_TRUE(obj);
  world_->step();
  EXPECT_FALSE(rocker_->isEnable) << "like every battle screen it keeps the hero still";
  EXPECT_LT(obj->findChild("bg")->transform().localScale().x, 1.0f) << "and grows in";
  world_->runFor(0.5f);
  EXPECT_FLOAT_EQ(obj->findChild("bg")->transform().localScale().x, 1.0f);
  obj->getComponent<ReliveLayer>()->onClickYes();
  world_->step();
  EXPECT_TRUE(obj.valid());
  fh::GameObject* toast = world_->find("Canvas_High/Toast");
  ASSERT_NE(toast, nullptr);
  // The expected text is looked up by key, so the check does not depend on the wording in a
  // language.
  EXPECT_EQ(textAt(toast, "Text"), LanguageManager::getValueByKey("no_ad"));
  EXPECT_FALSE(game_->isGameOver);
}

TEST_F(EndScreensTest, ReliveNoEndsTheBattleWithTheResult) {
  fh::Ref<fh::GameObject> obj = world_->instantiate("Prefabs/Layers/ReliveLayer", Global::s_instance->canvas.get());
  world_->step();
  // Pressed one frame after opening, when the panel has not finished growing; the choice must work
  // then too.
  obj->getComponent<ReliveLayer>()->onClickNo();
  world_->step();
  EXPECT_TRUE(obj.valid()) << "the panel shrinks out first";
  world_->runFor(0.5f);
  EXPECT_FALSE(obj.valid());
  EXPECT_TRUE(game_->isGameOver);
  EXPECT_NE(world_->find("Canvas/GameResultLayer"), nullptr);
}

TEST_F(EndScreensTest, MissingTemplatesAreNamedAndTheBattleGoesOn) {
  // Only the fixture folder: no layer templates at all.
  fh::resources().setRoots({FH_TEST_RESOURCES_DIR "/Battle/Screens"});
  // Without this, a template loaded earlier could still come from the cache although the new roots
  // no longer contain it.
  fh::resources().clearCache();
  fh::GameObject* enemys = world_->create("enemys", &game_->gameObject()).get();
  // A started battle whose enemy parent is empty counts as a cleared level, so the next frame goes
  // on to the buff choice.
  game_->curEnemyParentTrans = enemys->ref();
  game_->isStart = true;
  // Switched off beforehand, so finding it enabled afterwards proves that the failed screen gave
  // it back.
  rocker_->setIsEnable(false);
  world_->step();  // level 1 is clear: the buff choice cannot be shown
  EXPECT_TRUE(world_->log().contains("Prefabs/Layers/GameBuffLayer"));
  EXPECT_TRUE(game_->isOpenDooring) << "the way on is opened anyway";
  EXPECT_TRUE(rocker_->isEnable);

  EXPECT_EQ(LayerManager::showLayer(LayerManager::Layer::GamePauseLayer, false, false), nullptr);
  EXPECT_TRUE(world_->log().contains("Prefabs/Layers/GamePauseLayer"));
  EXPECT_TRUE(rocker_->isEnable) << "no pause screen, no frozen stick";

  // Ending the battle normally leads through the result screen to the menu. With no result screen
  // there is nothing to close, so the battle world has to remain active.
  game_->gameResult();
  EXPECT_TRUE(world_->log().contains("Prefabs/Layers/GameResultLayer"));
  world_->step(3);
  EXPECT_TRUE(game_->gameObject().activeInHierarchy()) << "the battle world stays";
  // Drops what was cached under the reduced roots, so it does not reach a later test that sets the
  // full ones.
  fh::resources().clearCache();
}

// Every screen of the battle fits a 720 x 1560 portrait screen, with buttons big enough for a
// thumb and texts big enough to read.
void checkLayout(fh::GameObject* o, const std::string& path) {
  if (!o->activeSelf()) return;  // entry templates are measured through their copies
  if (o->getComponent<fh::Button>()) {
    // The bounds are in canvas units around the centre: half of 720 is 360 to each side and half
    // of 1560 is 780 up and down. Text has only its font size checked, not its position.
    const fh::UiRect b = o->getComponent<fh::RectTransform>()->canvasBounds();
    EXPECT_GE(b.w, 80.0f) << path;
    EXPECT_GE(b.h, 80.0f) << path;
    EXPECT_GE(b.x, -360.0f) << path;
    EXPECT_LE(b.xMax(), 360.0f) << path;
    EXPECT_GE(b.y, -780.0f) << path;
    EXPECT_LE(b.yMax(), 780.0f) << path;
  }
  if (auto* t = o->getComponent<fh::Text>()) {
    EXPECT_GE(t->fontSize, 24.0f) << path;
  }
  // The growing path names the offending object in a failure. An inactive object ends the descent,
  // so its children are not measured either.
  for (const auto& c : o->children()) checkLayout(c.get(), path + "/" + c->name());
}

TEST_F(EndScreensTest, ScreensFitAPortraitPhoneWithThumbSizedButtons) {
  for (const char* name : {"GameBuffLayer", "GameResultLayer", "GameExitLayer", "GamePauseLayer", "ReliveLayer",
                           "GuideTalkLayer", "GuideFingerLayer"}) {
    fh::Ref<fh::GameObject> obj =
        world_->instantiate(std::string("Prefabs/Layers/") + name, Global::s_instance->canvas.get());
    ASSERT_TRUE(obj) << name;
    // The finger layer is the one template in the list that is not required to have a bg panel.
    if (std::string(name) != "GuideFingerLayer") {
      EXPECT_NE(obj->findChild("bg"), nullptr) << name;
    }
    // Measured before a frame has run; a panel that grows in, such as ReliveLayer's, is below full
    // scale after its first frame.
    checkLayout(obj.get(), name);
    fh::GameObject::destroy(obj);
    world_->step();
  }
}

}  // namespace
