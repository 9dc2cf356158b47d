// The buff choice between two maps on the shipped template and small fixture tables
// (tests/resources/Battle/Screens: six quality-1, five quality-2 and four quality-3 rows plus one
// row of quality 4; NoQuality3 drops the quality-3 rows; TwoRows keeps two rows): the deal, the
// re-deal, taps on slots not dealt yet, the pick and the tutorial text after it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/battle/GameBuffLayer.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/battle/RockerScript.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/shell/Consts.h"
#include "game/shell/Global.h"
#include "game/shell/GuideTalkLayer.h"
#include "game/shell/LayerManager.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace {

// Opens the buff choice on fixture tables and follows a deal from the timed draws to the pick and
// its effects on hero, stick and door. Each test calls makeWorld itself, because the table folder
// differs and must be set before the world's scripts start. Cards arrive over several frames in
// showBuffList, whose index is also the slot number, so tests run the clock before they read or
// tap a slot. A pick reaches the hero at once, while the stick and the door wait until the panel
// has closed. Draws are random, so the tests check rules such as distinct ids and not particular
// cards.
class GameBuffLayerTest : public ::testing::Test {
protected:
  // extra: a fixture folder under Battle/Screens searched first ("" for none).
  void makeWorld(const std::string& extra = "") {
    world_ = std::make_unique<fh::test::TestWorld>();
    std::vector<std::filesystem::path> roots;
    const std::string screens = FH_TEST_RESOURCES_DIR "/Battle/Screens";
    // Earlier roots win, so the tables in the extra folder replace those in Screens while whatever
    // it lacks still comes from the folders after it.
    if (!extra.empty()) roots.emplace_back(screens + "/" + extra);
    for (const std::string& r : {screens, std::string(FH_TEST_RESOURCES_DIR), std::string(FH_RESOURCES_DIR),
                                std::string(FH_GENERATED_DIR)})
      roots.emplace_back(r);
    fh::resources().setRoots(roots);
    fh::test::resetGameState();

    fh::GameObject* normal = nullptr;
    fh::GameObject* high = nullptr;
    fh::Canvas::createStandard(&normal, &high);
    // The application root without its start-up: only the canvases are needed.
    fh::GameObject* rootObj = world_->create("Global").get();
    // Inactive before the component is added, so the canvases and the instance are filled in by
    // hand; the stick below is set up the same way.
    rootObj->setActive(false);
    Global* root = rootObj->addComponent<Global>();
    root->canvas = normal->ref();
    root->canvas_high = high->ref();
    Global::s_instance = root->ref<Global>();

    fh::GameObject* rockerObj = world_->create("rocker").get();
    rockerObj->setActive(false);
    rocker_ = rockerObj->addComponent<RockerScript>();
    RockerScript::s_instance = rocker_->ref<RockerScript>();

    game_ = world_->create("GameWorld")->addComponent<GameScript>();
    hero_ = world_->create("Hero")->addComponent<HeroScript>();
    game_->myHeroScript = hero_->ref<HeroScript>();
    world_->step();
  }
  void TearDown() override {
    fh::test::resetGameState();
    world_.reset();
  }

  GameBuffLayer* show() {
    fh::GameObject* obj = LayerManager::showLayer(LayerManager::Layer::GameBuffLayer, false, false);
    return obj ? obj->getComponent<GameBuffLayer>() : nullptr;
  }
  // "?" means that the slot's text object is missing. It is kept apart from the empty string,
  // which is the expected text of a slot without a card.
  static std::string slotText(GameBuffLayer* l, int k) {
    fh::GameObject* t = l->gameObject().findChild("bg/buff" + std::to_string(k) + "/Text");
    return t ? t->getComponent<fh::Text>()->getText() : "?";
  }
  static std::string slotFrame(GameBuffLayer* l, int k) {
    fh::GameObject* s = l->gameObject().findChild("bg/buff" + std::to_string(k));
    return s ? s->getComponent<fh::Image>()->spriteRef().name : "?";
  }
  static std::string slotIcon(GameBuffLayer* l, int k) {
    fh::GameObject* s = l->gameObject().findChild("bg/buff" + std::to_string(k) + "/Image");
    return s ? s->getComponent<fh::Image>()->spriteRef().name : "?";
  }

  std::unique_ptr<fh::test::TestWorld> world_;
  RockerScript* rocker_ = nullptr;
  GameScript* game_ = nullptr;
  HeroScript* hero_ = nullptr;
};

TEST_F(GameBuffLayerTest, DealsThreeDifferentBuffsOneEvery30msAndShowsThem) {
  makeWorld();
  GameBuffLayer* layer = show();
  ASSERT_NE(layer, nullptr);
  // Checked before a frame has run: the stick is taken while the layer is being shown, so the hero
  // cannot move during the first frame.
  EXPECT_FALSE(rocker_->isEnable) << "the hero stands still while the screen is up";
  // The first frame starts the screen; the first deal comes 0.01 s later, in the next frame.
  world_->step();
  EXPECT_EQ(layer->showBuffList.size(), 0u);
  world_->step();
  EXPECT_EQ(layer->showBuffList.size(), 1u);
  world_->runFor(0.2f);
  ASSERT_EQ(layer->showBuffList.size(), 3u);
  // A set drops duplicates, so three ids at the end mean three different buffs.
  std::set<int> ids;
  for (int k = 0; k < 3; ++k) {
    const GameBuffData* b = layer->showBuffList[static_cast<size_t>(k)];
    ids.insert(b->id);
    EXPECT_NE(b->quality, 4) << "rows of other qualities are never dealt";
    EXPECT_EQ(slotText(layer, k), b->desc);
    EXPECT_EQ(slotFrame(layer, k), "buffbg_" + std::to_string(b->quality));
    EXPECT_EQ(slotIcon(layer, k), b->icon);
  }
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(layer->zhongzi, 9) << "three dealing calls";
}

TEST_F(GameBuffLayerTest, ReDealGivesThreeNewBuffsAndIsAllowedOnce) {
  makeWorld();
  // Several screens: the draws are random, the rules are not.
  for (int screen = 0; screen < 8; ++screen) {
    GameBuffLayer* layer = show();
    ASSERT_NE(layer, nullptr);
    // Enough for a whole deal: the cards are due about 0.01, 0.04 and 0.07 s after the start.
    world_->runFor(0.15f);
    fh::GameObject* btn = layer->gameObject().findChild("bg/btn_change");
    ASSERT_NE(btn, nullptr);
    EXPECT_FLOAT_EQ(btn->transform().localScale().x, 1.0f) << "every new screen has its re-deal";
    // Collects the ids of both deals. Six entries after 3 + 3 cards rule out a repeat within a
    // deal as well as a card returning in the second one.
    std::set<int> ids;
    for (const GameBuffData* b : layer->showBuffList) ids.insert(b->id);
    layer->onClickChange();
    // The button is hidden by scale, so it can still be found; each new screen begins with it at
    // full size again.
    EXPECT_FLOAT_EQ(btn->transform().localScale().x, 0.0f);
    world_->runFor(0.15f);
    ASSERT_EQ(layer->showBuffList.size(), 3u);
    for (const GameBuffData* b : layer->showBuffList) ids.insert(b->id);
    EXPECT_EQ(ids.size(), 6u) << "none of the six dealt buffs repeats";
    fh::GameObject::destroy(&layer->gameObject());
    world_->step();
  }
}

TEST_F(GameBuffLayerTest, TableWithoutQualityThreeStillDealsThree) {
  makeWorld("NoQuality3");
  for (int screen = 0; screen < 5; ++screen) {
    GameBuffLayer* layer = show();
    ASSERT_NE(layer, nullptr);
    world_->runFor(1.0f);
    // The pool of quality 3 is empty, so all three cards have to come from qualities 1 and 2, and
    // still without a repeat.
    EXPECT_TRUE(layer->buffList_3.empty());
    ASSERT_EQ(layer->showBuffList.size(), 3u);
    std::set<int> ids;
    for (const GameBuffData* b : layer->showBuffList) ids.insert(b->id);
    EXPECT_EQ(ids.size(), 3u);
    fh::GameObject::destroy(&layer->gameObject());
    world_->step();
  }
}

TEST_F(GameBuffLayerTest, TooFewRowsFillWhatTheyCanAndStopDealing) {
  makeWorld("TwoRows");
  GameBuffLayer* layer = show();
  ASSERT_NE(layer, nullptr);
  world_->runFor(1.0f);
  EXPECT_EQ(layer->showBuffList.size(), 2u);
  // The value changes with the dealing calls, so finding it unchanged half a second later shows
  // that dealing has ended, although the third card never came.
  const int seeds = layer->zhongzi;
  world_->runFor(0.5f);
  EXPECT_EQ(layer->zhongzi, seeds) << "no endless draws once every pool is empty";
  EXPECT_EQ(slotText(layer, 2), "") << "the third slot stays unfilled";
  // Only indices 0 and 1 exist in showBuffList here; a tap on slot 2 must be ignored and not read
  // past the end.
  layer->onClickBuff(2);
  EXPECT_TRUE(hero_->buffList.empty());
}

TEST_F(GameBuffLayerTest, PickGivesTheBuffClosesEnablesTheStickAndOpensTheDoor) {
  makeWorld();
  GameBuffLayer* layer = show();
  ASSERT_NE(layer, nullptr);
  world_->step();
  ASSERT_LT(layer->showBuffList.size(), 3u);
  layer->onClickBuff(2);  // not dealt yet
  EXPECT_TRUE(hero_->buffList.empty());
  world_->runFor(0.15f);
  // Remembered before the pick, to check that the hero receives the very row shown in slot 1, by
  // pointer and not as a copy.
  const GameBuffData* picked = layer->showBuffList[1];
  fh::Ref<fh::GameObject> obj = layer->gameObject().ref();
  layer->onClickBuff(1);
  layer->onClickBuff(0);  // a second tap while the panel shrinks
  ASSERT_EQ(hero_->buffList.size(), 1u);
  EXPECT_EQ(hero_->buffList[0], picked);
  // The buff is already the hero's, but the panel is still shrinking: the stick and the door
  // change only once it has gone.
  EXPECT_FALSE(rocker_->isEnable);
  EXPECT_FALSE(game_->isOpenDooring);
  world_->runFor(0.5f);
  EXPECT_FALSE(obj.valid());
  EXPECT_TRUE(rocker_->isEnable);
  EXPECT_TRUE(game_->isOpenDooring);
  EXPECT_EQ(world_->find("Canvas_High/GuideTalkLayer"), nullptr) << "no tutorial text outside step 1";
}

TEST_F(GameBuffLayerTest, FirstPickInTheTutorialShowsTheMoveForwardTextThenAdvancesTheStep) {
  makeWorld();
  // Moves the tutorial on by one step, to the one in which a pick is followed by the text; the
  // assertion guards that starting point.
  UserData::getInstance()->addGuideStep();
  ASSERT_EQ(UserData::getInstance()->getGuideStep(), GuideStep::FirstEnterGame);
  GameBuffLayer* layer = show();
  world_->runFor(0.15f);
  layer->onClickBuff(0);
  world_->runFor(0.5f);
  // The door does not wait for the tutorial. Only the stick does, since the text layer holds it
  // after the buff panel has closed.
  EXPECT_TRUE(game_->isOpenDooring);
  auto* talk = world_->findComponent<GuideTalkLayer>("Canvas_High/GuideTalkLayer");
  ASSERT_NE(talk, nullptr);
  EXPECT_FALSE(rocker_->isEnable) << "the hero waits for the text";
  // Time for the whole text to appear. The guide step must not have moved by then: reading alone
  // does not advance it.
  world_->runFor(3.0f);
  EXPECT_EQ(talk->finalShowText, Consts::guide_tip_moveForward);
  EXPECT_TRUE(talk->talkList.empty());
  EXPECT_EQ(UserData::getInstance()->getGuideStep(), GuideStep::FirstEnterGame);
  // With talkList empty there is nothing more to say, so this call closes the layer, which frees
  // the stick and advances the guide step.
  talk->showTalk();
  world_->step();
  EXPECT_TRUE(rocker_->isEnable);
  EXPECT_EQ(UserData::getInstance()->getGuideStep(), GuideStep::SecondEngerMainLayer);
  EXPECT_EQ(world_->find("Canvas_High/GuideTalkLayer"), nullptr);
}

}  // namespace
