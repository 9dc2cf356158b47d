// The health bar on the shipped template: colours and scale, strip widths, the trail, the
// shield's three cases, mana and showing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/battle/BloodBar.h"
#include "support/harness.h"

namespace {

// Drives the health bar of an instantiated template through its setters and reads back colours,
// strip sizes, scales and text. SetUp builds a new world and canvas for each test and calls
// init(true), so a test begins with the enemy look: the red fill and scale 1.2. The setters take
// effect at once and are checked without a frame; only the trail needs the world's clock to run.
class BloodBarTest : public ::testing::Test {
protected:
  std::unique_ptr<fh::test::TestWorld> world;
  BloodBar* bar = nullptr;

  void SetUp() override {
    fh::Screen::setSize(720, 1560);
    world = std::make_unique<fh::test::TestWorld>();
    fh::GameObject* canvas = nullptr;
    fh::Canvas::createStandard(&canvas, nullptr);
    auto obj = world->instantiate("Prefabs/Game/blood", canvas);
    ASSERT_TRUE(obj);
    bar = obj->getComponent<BloodBar>();
    ASSERT_NE(bar, nullptr);
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference these
    // references without checking them again.
    ASSERT_TRUE(bar->img_blood && bar->img_blood_white && bar->img_blood_shield && bar->img_mp && bar->text_blood)
        << "every reference of the template resolves";
    bar->init(true);
  }
  void TearDown() override { world.reset(); }
  static fh::Vec2 sizeOf(fh::Component* c) { return c->gameObject().getComponent<fh::RectTransform>()->size(); }
  static void expectColor(fh::Color c, int r, int g, int b) {
    EXPECT_NEAR(c.r, r / 255.0f, 1e-4);
    EXPECT_NEAR(c.g, g / 255.0f, 1e-4);
    EXPECT_NEAR(c.b, b / 255.0f, 1e-4);
    EXPECT_EQ(c.a, 1);
  }
};

TEST_F(BloodBarTest, InitColoursAndScalesEnemyAndHeroBars) {
  EXPECT_EQ(bar->progressSize.x, 100);
  EXPECT_EQ(bar->progressSize.y, 18);
  expectColor(bar->img_blood->color, 230, 40, 50);
  EXPECT_FLOAT_EQ(bar->scale, 1.2f);
  EXPECT_FLOAT_EQ(bar->gameObject().transform().localScale().x, 1.2f);
  bar->init(false);
  expectColor(bar->img_blood->color, 40, 230, 50);
  EXPECT_FLOAT_EQ(bar->gameObject().transform().localScale().y, 1.4f);
  bar->setIsTeam();
  expectColor(bar->img_blood->color, 0, 203, 204);
  EXPECT_EQ(bar->gameObject().findChild("mp")->transform().localScale().x, 0) << "mana hidden until a hero shows it";
}

TEST_F(BloodBarTest, HealthWidthFollowsTheRatioAndTheNumberTheHealth) {
  bar->setHpProgress(30, 120);
  // The full strip is progressSize.x = 100 wide, so 30 of 120 gives 100 * 0.25 = 25; the height
  // stays at 18.
  EXPECT_FLOAT_EQ(sizeOf(bar->img_blood.get()).x, 25);
  EXPECT_FLOAT_EQ(sizeOf(bar->img_blood.get()).y, 18);
  EXPECT_EQ(bar->text_blood->text, "30");
  EXPECT_EQ(bar->curHP, 30);
  EXPECT_EQ(bar->allHP, 120);
  bar->setBloodNumUI(-7);
  EXPECT_EQ(bar->text_blood->text, "-7");
  bar->setHpProgress(5, 0);
  EXPECT_EQ(sizeOf(bar->img_blood.get()).x, 0) << "no total: empty, not a division by zero";
}

TEST_F(BloodBarTest, ShieldStripHasThreeCases) {
  struct Case {
    int cur, all, shield;
    float scaleX, width;
  };
  // With 100 health the strip has one unit per point. 50 + 30 fits, so the shield is 30 wide and
  // mirrored (scale -1); 70 + 30 fills the bar exactly and still counts as fitting. 80 + 30 passes
  // the end by 10, and only those 10 are drawn, unmirrored. 120 + 10 gives 10 and not 30, because
  // health above the total counts as 100.
  for (Case c : {Case{50, 100, 30, -1, 30}, Case{80, 100, 30, 1, 10}, Case{100, 100, 30, 1, 30}, Case{70, 100, 30, -1, 30},
                 Case{120, 100, 10, 1, 10}}) {
    SCOPED_TRACE(std::to_string(c.cur) + "/" + std::to_string(c.all) + " + " + std::to_string(c.shield));
    bar->setShield(c.cur, c.all, c.shield);
    EXPECT_EQ(bar->img_blood_shield->gameObject().transform().localScale().x, c.scaleX);
    EXPECT_NEAR(sizeOf(bar->img_blood_shield.get()).x, c.width, 1e-4);
    EXPECT_EQ(sizeOf(bar->img_blood_shield.get()).y, 18);
  }
}

TEST_F(BloodBarTest, TheTrailShrinksFromTheOldHealthToTheNewOrToZero) {
  struct Case {
    int cur, all, loss;
    float from, to;
  };
  // cur is the health before the loss: 80 - 30 runs from 0.8 to 0.5. 40 - 60 would end below zero
  // and stops at 0, and a negative start is also held at 0.
  for (Case c : {Case{80, 100, 30, 0.8f, 0.5f}, Case{40, 100, 60, 0.4f, 0}, Case{-10, 100, 5, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.cur) + " - " + std::to_string(c.loss));
    bar->reduceBloodAni(c.cur, c.all, c.loss);
    EXPECT_NEAR(bar->img_blood_white->transform().localScale().x, c.from, 1e-5);
    world->runFor(0.1f);
    float mid = bar->img_blood_white->transform().localScale().x;
    EXPECT_NEAR(mid, (c.from + c.to) / 2, 1e-3) << "halfway at half time: the trail moves linearly";
    // Together with the first 0.1 s this makes 0.25 s, past the trail's 0.2 s, so the end value
    // has settled.
    world->runFor(0.15f);
    EXPECT_NEAR(bar->img_blood_white->transform().localScale().x, c.to, 1e-5);
    EXPECT_EQ(bar->img_blood_white->transform().localScale().y, 1);
  }
}

TEST_F(BloodBarTest, ManaScalesXAndShowingUsesTheBarsScale) {
  bar->setMpProgress(0.25f);
  fh::Vec3 s = bar->img_mp->gameObject().transform().localScale();
  EXPECT_FLOAT_EQ(s.x, 0.25f);
  EXPECT_EQ(s.y, 1);
  // Hiding sets the scale to 0 instead of deactivating the object, so showing has to restore the
  // 1.2 from init and not a plain 1.
  bar->setIsShow(false);
  EXPECT_EQ(bar->gameObject().transform().localScale().x, 0);
  bar->setIsShow(true);
  EXPECT_FLOAT_EQ(bar->gameObject().transform().localScale().x, 1.2f);
}

}  // namespace
