// The battle HUD on the shipped layer template, with fixture level tables (theme 1: five levels,
// the fifth a boss level).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/resources.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/HeroScript.h"
#include "game/battle/RockerScript.h"
#include "game/data/Tables.h"
#include "game/enemies/EnemyScript.h"
#include "game/shell/Consts.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace {

// Builds the battle HUD from its layer prefab on a standard canvas, drives it through its public
// calls and reads the result back from the scene objects. SetUp opens a 720 x 1560 screen without
// a notch, and a test may call open() again for another screen, which replaces the world, the
// canvas and the HUD pointer. Floating texts are followed frame by frame at 60 frames per second,
// while badges are checked through their scale and the mask, blocker and marker through their
// active flag. Screen size, safe area and the Consts flag are static state, so they have to be set
// before the layer is created.
class GameUITest : public ::testing::Test {
protected:
  std::unique_ptr<fh::test::TestWorld> world;
  fh::GameObject* canvas = nullptr;
  GameUIScript* hud = nullptr;

  void SetUp() override { open(720, 1560, 0); }
  // The old world goes before the screen changes, and the new one is created after it, so the
  // canvas and the layer are built for the given size and notch. Object pointers taken before a
  // second call belong to the destroyed world and have to be looked up again.
  void open(int w, int h, int notchPx) {
    world.reset();
    fh::Screen::setSize(w, h);
    fh::Screen::setSafeAreaTop(notchPx);
    world = std::make_unique<fh::test::TestWorld>();
    fh::resources().setRoots(
        {FH_TEST_RESOURCES_DIR "/Battle/Hud", FH_TEST_RESOURCES_DIR, FH_RESOURCES_DIR, FH_GENERATED_DIR});
    fh::test::resetGameState();
    fh::Canvas::createStandard(&canvas, nullptr);
    auto layer = world->instantiate("Prefabs/Layers/GameUILayer", canvas);
    ASSERT_TRUE(layer);
    hud = layer->getComponent<GameUIScript>();
    ASSERT_NE(hud, nullptr);
    world->step();
  }
  // The notch and the adapt flag are static and outlive the world. Without the reset here, the
  // notch test would leave the flag off for whichever test runs next in the process.
  void TearDown() override {
    world.reset();
    fh::test::resetGameState();
    fh::Screen::setSafeAreaTop(0);
    Consts::isAdaptLiuHai = true;
  }
  static float scaleOf(fh::GameObject* o) { return o->transform().localScale().x; }
  // Parent of the live floating texts. The tests count its children and index them in the order
  // they were shown.
  fh::GameObject* texts() { return hud->damegeValueParent.get(); }
};

TEST_F(GameUITest, EveryReferenceOfTheLayerResolves) {
  EXPECT_EQ(GameUIScript::s_instance.get(), hud);
  EXPECT_TRUE(hud->demo_damegeValue && hud->damegeValueParent && hud->changeMapMask && hud->touchBlock &&
              hud->bloods_trans && hud->atkTargetJianTou && hud->curGuanQia && hud->nextGuanQia);
  EXPECT_FALSE(hud->changeMapMask->gameObject().activeSelf());
  // The mask starts inactive and with zero alpha as well, so switching it on does not by itself
  // darken the screen.
  EXPECT_EQ(hud->changeMapMask->color.a, 0);
  EXPECT_FALSE(hud->touchBlock->activeSelf());
  EXPECT_FALSE(hud->demo_damegeValue->activeSelf());
  for (const char* child : {"Text", "icon_boss"}) {
    EXPECT_NE(hud->curGuanQia->findChild(child), nullptr) << child;
    EXPECT_NE(hud->nextGuanQia->findChild(child), nullptr) << child;
  }
  EXPECT_NE(hud->gameObject().findChild("rocker")->getComponent<RockerScript>(), nullptr);
}

TEST_F(GameUITest, FloatingTextsTakeTheirTypesColourRiseAndGoAfterPointSixSeconds) {
  struct Case {
    MoveTextType type;
    const char* text;
    int r, g, b;
    float startScale;
  };
  // A bare object without a HeroScript, so the texts take the plain colours and the centred start
  // instead of the lanes used over a hero.
  auto target = world->create("target");
  for (Case c : {Case{MoveTextType::Damage, "-12", 255, 0, 0, 0}, Case{MoveTextType::BaoJi, "-24", 160, 0, 0, 1.5f},
                 Case{MoveTextType::SuckBlood, "8", 0, 255, 0, 0}, Case{MoveTextType::ResistDamage, "免疫", 120, 39, 89, 0}}) {
    SCOPED_TRACE(c.text);
    hud->showMoveText(target.get(), c.text, c.type);
    // Exactly one child also proves that the previous case's text is gone, which is what makes
    // child(0) the text just shown.
    ASSERT_EQ(texts()->childCount(), 1u);
    fh::GameObject* t = texts()->child(0);
    EXPECT_TRUE(t->activeSelf());
    auto* text = t->getComponent<fh::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, c.text);
    EXPECT_NEAR(text->color.r, c.r / 255.0f, 1e-4);
    EXPECT_NEAR(text->color.g, c.g / 255.0f, 1e-4);
    EXPECT_NEAR(text->color.b, c.b / 255.0f, 1e-4);
    // A BaoJi text appears at 1.5 at once while the other types grow from 0. After 0.2 s all four
    // stand at 1.5, and after 0.4 s they have settled at 1.
    EXPECT_FLOAT_EQ(scaleOf(t), c.startScale);
    // No world camera here: the text starts 100 units above the canvas centre.
    EXPECT_FLOAT_EQ(t->transform().localPosition().y, 100);

    world->step(12);  // 0.2 s
    EXPECT_NEAR(t->transform().localPosition().y, 200, 1e-3);
    // The sideways drift is pinned down just by its limits, at most 50 units either way and a
    // whole number, so the test does not depend on the exact value.
    float dx = t->transform().localPosition().x;
    EXPECT_LE(std::fabs(dx), 50);
    EXPECT_EQ(dx, std::floor(dx)) << "a whole number of units sideways";
    EXPECT_NEAR(scaleOf(t), 1.5f, 1e-4);
    world->step(12);
    EXPECT_NEAR(scaleOf(t), 1.0f, 1e-4);
    EXPECT_EQ(texts()->childCount(), 1u) << "still there during the pause";
    // 12 + 12 + 14 = 38 frames, about 0.63 s, which is just past the 0.6 s lifetime.
    world->step(14);
    EXPECT_EQ(texts()->childCount(), 0u);
  }
  EXPECT_FALSE(hud->demo_damegeValue->activeSelf());
  EXPECT_EQ(hud->demo_damegeValue->getComponent<fh::Text>()->text, "-0") << "the template is left alone";
}

// Over a hero: heals to the right of its bar, hits to the left in their own colour, texts at the
// same time one above the other, a trickle of life steal summed into one smaller number.
TEST_F(GameUITest, TextsOverAHeroKeepClearOfItsBarAndOfEachOther) {
  auto heroObj = world->create("hero");
  auto* hero = heroObj->addComponent<HeroScript>();
  // With the component disabled the hero's own update stays out of the test; the HUD needs just
  // the component and its level data.
  hero->setEnabled(false);
  HeroLevelData level;
  // The pool against which the heal counts as small: 1 + 2 = 3 out of 1000 hp.
  level.hp = 1000;
  hero->heroLevelData = &level;
  hud->showMoveText(heroObj.get(), "-30", MoveTextType::Damage);
  hud->showMoveText(heroObj.get(), "-20", MoveTextType::Damage);
  hud->showMoveText(heroObj.get(), "1", MoveTextType::SuckBlood);
  hud->showMoveText(heroObj.get(), "2", MoveTextType::SuckBlood);  // adds to the heal still popping
  // Four calls leave three texts, because the second heal is added to the first one's number
  // instead of getting a text of its own.
  ASSERT_EQ(texts()->childCount(), 3u);
  fh::GameObject* hit1 = texts()->child(0);
  fh::GameObject* hit2 = texts()->child(1);
  fh::GameObject* heal = texts()->child(2);
  EXPECT_LT(hit1->transform().localPosition().x, -100) << "hits rise left of the bar";
  EXPECT_GT(heal->transform().localPosition().x, 100) << "heals right of it";
  EXPECT_GT(hit2->transform().localPosition().y, hit1->transform().localPosition().y + 40) << "one lane up";
  EXPECT_EQ(heal->getComponent<fh::Text>()->text, "3");
  const fh::Color taken = hit1->getComponent<fh::Text>()->color;
  EXPECT_FALSE(taken.r == 1 && taken.g == 0 && taken.b == 0) << "not the red of damage dealt";
  // After 0.2 s a text has reached its largest size, so the two scales are compared at their peak
  // and not while both are still near 0.
  world->step(12);
  EXPECT_LT(scaleOf(heal), scaleOf(hit1)) << "a small heal in smaller type";
}

// Canvas positions count from the centre, so the top edge lies at 1560 / 2 = 780. Taking off the
// 128-unit bar and another 30 units gives a ceiling of 622.
TEST_F(GameUITest, EnemyBarsStayBelowTheTopBar) {
  // The top bar is 128 units tall at the top of the 1560-unit canvas.
  EXPECT_NEAR(hud->barCeiling(), 780 - 128 - 30, 1e-3);
}

TEST_F(GameUITest, BadgesShowNumbersBossIconsAndVanishPastTheLastLevel) {
  struct Case {
    int level;
    bool curShown, curBoss, nextShown, nextBoss;
    const char* curText;
    const char* nextText;
  };
  // Level 5 is the boss and the last level, so there is no next badge; at level 4 the boss icon
  // moves to the next badge. Level 0 has no current badge but announces level 1, and level 6 lies
  // past the table, so both badges vanish.
  for (Case c : {Case{5, true, true, false, false, nullptr, nullptr}, Case{4, true, false, true, true, "4", nullptr},
                 Case{1, true, false, true, false, "1", "2"}, Case{0, false, false, true, false, nullptr, "1"},
                 Case{6, false, false, false, false, nullptr, nullptr}}) {
    SCOPED_TRACE(c.level);
    hud->setGuanQia(c.level);
    EXPECT_EQ(scaleOf(hud->nextGuanQia->parent()->findChild("arrow")), c.nextShown ? 1 : 0)
        << "the arrow goes with the next badge";
    // Badges and their parts are hidden by a scale of 0, not by deactivating them. Icon and number
    // exclude each other, and the parts of a hidden badge are not looked at. A null text means
    // there is no number to compare.
    auto check = [](fh::GameObject* badge, bool shown, bool boss, const char* text) {
      EXPECT_EQ(scaleOf(badge), shown ? 1 : 0);
      if (!shown) return;
      EXPECT_EQ(scaleOf(badge->findChild("icon_boss")), boss ? 1 : 0);
      EXPECT_EQ(scaleOf(badge->findChild("Text")), boss ? 0 : 1);
      if (text) {
        EXPECT_EQ(badge->findChild("Text")->getComponent<fh::Text>()->text, text);
      }
    };
    check(hud->curGuanQia.get(), c.curShown, c.curBoss, c.curText);
    check(hud->nextGuanQia.get(), c.nextShown, c.nextBoss, c.nextText);
  }
}

TEST_F(GameUITest, TheTargetMarkerSitsOverTheEnemysBarOrHides) {
  auto enemy = world->create("enemy");
  auto* script = enemy->addComponent<EnemyScript>();
  // The enemy model stays switched off, so nothing moves or replaces the bar that is assigned by
  // hand below.
  script->setEnabled(false);
  auto bar = world->create("bar", hud->bloods_trans.get());
  bar->transform().setPosition({40, 120, 0});
  script->blood_trans = bar;
  hud->setAtkTarget(enemy.get());
  EXPECT_TRUE(hud->atkTargetJianTou->activeSelf());
  fh::Vec3 p = hud->atkTargetJianTou->transform().position();
  EXPECT_NEAR(p.x, 40, 1e-4);
  // The marker sits 0.6 above the bar's own position, 120 + 0.6, and is placed within the call
  // itself, without a frame in between.
  EXPECT_NEAR(p.y, 120.6f, 1e-4);
  hud->setAtkTarget(nullptr);
  EXPECT_FALSE(hud->atkTargetJianTou->activeSelf());
}

TEST_F(GameUITest, TheTouchBlockerSwitches) {
  hud->setTouchBlockIsShow(true);
  EXPECT_TRUE(hud->touchBlock->activeSelf());
  hud->setTouchBlockIsShow(false);
  EXPECT_FALSE(hud->touchBlock->activeSelf());
}

TEST_F(GameUITest, TheTopBarGrowsByTheNotchInCanvasUnits) {
  fh::GameObject* top = hud->gameObject().findChild("top");
  ASSERT_NE(top, nullptr);
  // Both reference values are copied as plain floats, because open() destroys the objects they
  // were read from.
  float plain = top->getComponent<fh::RectTransform>()->height();
  float backY = top->findChild("btn_back")->getComponent<fh::RectTransform>()->canvasCentre().y;

  open(1080, 2400, 60);
  top = hud->gameObject().findChild("top");
  // The canvas stays 1560 units high on a 2400-pixel screen, so a notch of 60 pixels is 60 x 1560
  // / 2400 = 39 units.
  EXPECT_NEAR(top->getComponent<fh::RectTransform>()->height(), plain + 39, 1e-3);
  world->step();
  EXPECT_NEAR(top->findChild("btn_back")->getComponent<fh::RectTransform>()->canvasCentre().y, backY - 39, 1e-2)
      << "the buttons move below the notch";

  // The flag has to be off before open(), since the layer is laid out there. The same notch then
  // leaves the bar at its plain height.
  Consts::isAdaptLiuHai = false;
  open(1080, 2400, 60);
  EXPECT_NEAR(hud->gameObject().findChild("top")->getComponent<fh::RectTransform>()->height(), plain, 1e-3);
}

}  // namespace
