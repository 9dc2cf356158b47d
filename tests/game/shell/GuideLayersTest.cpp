// The tutorial's talk box and finger on their shipped templates: typing speed, taps that finish,
// go on and close, the final action, the finger's place, pulse and tap; and the battle's step-1
// texts at the start of a battle.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/resources.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/battle/GameScript.h"
#include "game/battle/RockerScript.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "game/shell/Consts.h"
#include "game/shell/Global.h"
#include "game/shell/GuideFingerLayer.h"
#include "game/shell/GuideTalkLayer.h"
#include "game/shell/LayerManager.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace {

// Twenty characters, Chinese and Latin mixed: typing counts characters, not bytes.
const std::string kTwenty = "拖动圆环移动英雄ABCD松开手指自动攻击";

// Gives the layers just what they need instead of the whole start scene: a world, the two standard
// canvases and a Global whose canvas fields are filled by hand, which is where LayerManager finds
// the place for a new screen.
class GuideLayersTest : public ::testing::Test {
protected:
  void SetUp() override {
    world_ = std::make_unique<fh::test::TestWorld>();
    fh::test::resetGameState();
    fh::GameObject* normal = nullptr;
    fh::Canvas::createStandard(&normal, &high_);
    fh::GameObject* rootObj = world_->create("Global").get();
    // Switched off before Global is attached. The object serves as a holder for the canvases and
    // s_instance, which are set by hand below.
    rootObj->setActive(false);
    Global* root = rootObj->addComponent<Global>();
    root->canvas = normal->ref();
    root->canvas_high = high_->ref();
    Global::s_instance = root->ref<Global>();
  }
  void TearDown() override {
    // The game state is reset while the world still exists, and the world goes afterwards. This
    // mirrors SetUp, where the world is made before the reset.
    fh::test::resetGameState();
    world_.reset();
  }

  // Shows the talk box on the high canvas, unlisted, and hands it its texts and final action. It
  // returns null when the template gives no object. The world owns the result, so the pointer must
  // not be used after the box has closed.
  GuideTalkLayer* showTalk(std::vector<std::string> texts, std::function<void()> action) {
    fh::GameObject* obj = LayerManager::showLayer(LayerManager::Layer::GuideTalkLayer, true, false);
    if (!obj) return nullptr;
    auto* talk = obj->getComponent<GuideTalkLayer>();
    talk->init(std::move(texts), std::move(action));
    return talk;
  }
  static std::string shown(GuideTalkLayer* t) { return t->text_talk ? t->text_talk->getText() : "<none>"; }

  std::unique_ptr<fh::test::TestWorld> world_;
  fh::GameObject* high_ = nullptr;
};

TEST_F(GuideLayersTest, TalkSlidesInThenTypesTwentyCharactersInOneSecond) {
  // Checks the constant itself: the 16 Chinese characters take three bytes each in UTF-8, so the
  // string has 52 bytes for 20 characters. With one byte per character the test could not tell
  // counting bytes from counting characters.
  ASSERT_EQ(kTwenty.size() > 20u, true);
  GuideTalkLayer* talk = showTalk({kTwenty}, nullptr);
  ASSERT_NE(talk, nullptr);
  ASSERT_NE(talk->text_talk.get(), nullptr);
  world_->step();
  fh::GameObject* bg = talk->gameObject().findChild("bg");
  ASSERT_NE(bg, nullptr);
  world_->runFor(0.41f);
  EXPECT_EQ(talk->finalShowText, kTwenty) << "the first text starts when the panel is in place";
  // The slide takes about 0.4 s, and typing runs at 20 characters a second. After 0.5 s of typing
  // about 10 are shown, after 0.95 s about 19, and after 1.05 s the text is complete. The wide
  // bounds of 5 and 15 allow for frame rounding.
  world_->runFor(0.5f);
  EXPECT_GT(talk->curShowTextLength, 5);
  EXPECT_LT(talk->curShowTextLength, 15);
  world_->runFor(0.45f);
  EXPECT_LT(talk->curShowTextLength, 20);
  world_->runFor(0.1f);
  EXPECT_EQ(talk->curShowTextLength, 20);
  EXPECT_EQ(shown(talk), kTwenty);
}

TEST_F(GuideLayersTest, TapCompletesThenMovesOnThenRunsTheActionAfterTheLastText) {
  int done = 0;
  GuideTalkLayer* talk = showTalk({kTwenty, "第二句"}, [&done] { ++done; });
  fh::Ref<fh::GameObject> obj = talk->gameObject().ref();
  // About 0.4 s of this is the slide, which leaves 0.2 s of typing, roughly 4 of the 20
  // characters. The asserts below make sure that the tap really lands in the middle of the text.
  world_->runFor(0.6f);
  ASSERT_LT(talk->curShowTextLength, 20);
  ASSERT_GT(talk->curShowTextLength, 0);
  talk->showTalk();  // completes
  EXPECT_EQ(talk->curShowTextLength, 20);
  EXPECT_EQ(shown(talk), kTwenty);
  world_->runFor(0.2f);
  EXPECT_EQ(shown(talk), kTwenty) << "typing stopped";
  talk->showTalk();  // next text
  EXPECT_EQ(talk->finalShowText, "第二句");
  EXPECT_EQ(talk->curShowTextLength, 0);
  // Three characters at 20 a second need 0.15 s. The speed is per character, so a short text is
  // finished sooner and does not take a full second.
  world_->runFor(0.2f);
  EXPECT_EQ(shown(talk), "第二句");
  EXPECT_EQ(done, 0);
  talk->showTalk();  // after the last text
  // The box still exists until the next frame, so a second tap can reach it after the action has
  // run. The action must not run twice.
  talk->showTalk();  // a second tap in the same frame
  EXPECT_EQ(done, 1);
  world_->step();
  EXPECT_FALSE(obj.valid());
}

TEST_F(GuideLayersTest, TalkAreaTapCallsShowTalk) {
  GuideTalkLayer* talk = showTalk({"好"}, nullptr);
  // One frame is far less than the slide of about 0.4 s, so the click below arrives before the
  // first text has started by itself.
  world_->step();
  fh::GameObject* mask = talk->gameObject().findChild("mask");
  ASSERT_NE(mask, nullptr);
  auto* button = mask->getComponent<fh::Button>();
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(talk->finalShowText, "好") << "a tap before the slide ends starts the text";
}

TEST_F(GuideLayersTest, FingerSitsOnTheTargetPulsesEvery600msAndRunsItsActionOnTap) {
  fh::GameObject* target = world_->create("btn", high_).get();
  target->transform().setPosition({120, -340, 0});
  fh::GameObject* obj = LayerManager::showLayer(LayerManager::Layer::GuideFingerLayer, true, false);
  ASSERT_NE(obj, nullptr);
  auto* finger = obj->getComponent<GuideFingerLayer>();
  int taps = 0;
  finger->init(target, [&taps] { ++taps; });
  fh::GameObject* hand = finger->img_finger.get();
  fh::GameObject* ring = finger->img_circle.get();
  ASSERT_NE(hand, nullptr);
  ASSERT_NE(ring, nullptr);
  EXPECT_NEAR(hand->transform().position().x, 120, 1e-3);
  EXPECT_NEAR(ring->transform().position().y, -340, 1e-3);
  EXPECT_FLOAT_EQ(hand->transform().localScale().x, 1.3f);
  // The two images pulse in opposite phase: after 0.3 s the hand is down at 1.0 and the ring up at
  // 1.3, and after 0.6 s they have swapped back. The second round shows that the pulse repeats.
  for (int cycle = 0; cycle < 2; ++cycle) {
    world_->runFor(0.3f);
    EXPECT_NEAR(hand->transform().localScale().x, 1.0f, 0.03f);
    EXPECT_NEAR(ring->transform().localScale().x, 1.3f, 0.03f);
    world_->runFor(0.3f);
    EXPECT_NEAR(hand->transform().localScale().x, 1.3f, 0.03f);
    EXPECT_NEAR(ring->transform().localScale().x, 1.0f, 0.03f);
  }
  // Taken before the click, because the tap closes the layer and obj would be left pointing at a
  // destroyed object after the step.
  fh::Ref<fh::GameObject> ref = obj->ref();
  hand->getComponent<fh::Button>()->click();
  EXPECT_EQ(taps, 1);
  world_->step();
  EXPECT_FALSE(ref.valid());
}

TEST_F(GuideLayersTest, BattleStartInStepOneTalksDragAndReleaseThenGivesTheStickBack) {
  fh::GameObject* rockerObj = world_->create("rocker").get();
  rockerObj->setActive(false);
  auto* rocker = rockerObj->addComponent<RockerScript>();
  RockerScript::s_instance = rocker->ref<RockerScript>();
  auto* game = world_->create("GameWorld")->addComponent<GameScript>();
  // One step on from a fresh profile is GuideStep::FirstEnterGame, the step in which the battle
  // start shows its talk. The last check expects that same value again.
  UserData::getInstance()->addGuideStep();
  world_->step();
  game->setGameStart();
  auto* talk = world_->findComponent<GuideTalkLayer>("Canvas_High/GuideTalkLayer");
  ASSERT_NE(talk, nullptr);
  EXPECT_FALSE(rocker->isEnable);
  world_->runFor(0.5f);
  EXPECT_EQ(talk->finalShowText, Consts::guide_tip_drag);
  // Two taps per text: the first completes the typing, which is still running 0.5 s after the
  // start, and the second moves on. The pair after the next check does the same, and its second
  // tap ends the talk and gives the stick back.
  talk->showTalk();
  talk->showTalk();
  EXPECT_EQ(talk->finalShowText, Consts::guide_tip_raise);
  talk->showTalk();
  talk->showTalk();
  EXPECT_TRUE(rocker->isEnable);
  EXPECT_EQ(UserData::getInstance()->getGuideStep(), GuideStep::FirstEnterGame) << "the battle start does not advance";
}

}  // namespace
