// The main menu on its shipped template in the real start scene: the splash and the entry into
// the menu, the top bar and its exp panel, the currency texts, the tab bar (widths, colours, camera
// moves, pages), the preview hero and its spin, the stage strip, red points, the currency fly
// effects, Escape, the tutorial's menu steps, the hero spin switch and stored choices that no longer
// fit the tables.
#include <cmath>

#include "engine/physics/character_controller.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "game/battle/BindObj.h"
#include "game/battle/HeroScript.h"
#include "game/common/AudioScript.h"
#include "game/data/MapEntity.h"
#include "game/data/SkinEntity.h"
#include "game/data/UserLevelEntity.h"
#include "game/shell/Consts.h"
#include "game/shell/GuideFingerLayer.h"
#include "game/shell/GuideTalkLayer.h"
#include "game/shell/SplashLayer.h"
#include "tests/game/shell/MenuTestSupport.h"

namespace {

using menu_test::MenuTest;

// The default tolerance for positions and scales, which have been through float tweens and parent
// transforms and so cannot be compared exactly.
constexpr float kEps = 1e-3f;

// Compares axis by axis, so the tolerance is a box around the point and not a distance. A
// difference of exactly eps already counts as different.
bool near(fh::Vec3 a, fh::Vec3 b, float eps = kEps) {
  return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}
// Euler angles read back in [0, 360): compare them as angles.
bool sameAngles(fh::Vec3 a, fh::Vec3 b) {
  // Takes the difference modulo a full turn and accepts it close to either end. For example 359.98
  // against 0.01 differs by 359.97, which is above 359.95 and so counts as the same angle, as does
  // a plain difference below 0.05.
  auto same = [](float x, float y) {
    float d = std::fmod(std::fabs(x - y), 360.0f);
    return d < 0.05f || d > 359.95f;
  };
  return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

TEST(MainLayerText, LongNumbersAreCutToTenThousands) {
  struct Case {
    int num;
    const char* text;
  };
  // The single decimal is cut and not rounded: 19999 gives 1.9w, not 2.0w. From 10000 on the
  // number is shown in units of 10000, and from 1000000 on the text stays at 99w+ however large
  // the number is.
  for (const Case& c : {Case{0, "0"}, Case{9999, "9999"}, Case{10000, "1.0w"}, Case{12345, "1.2w"}, Case{19999, "1.9w"},
                        Case{999999, "99.9w"}, Case{1000000, "99w+"}, Case{25000000, "99w+"}})
    EXPECT_EQ(MainLayer::longNumToStr(c.num), c.text) << c.num;
}

// ---- start-up ----------------------------------------------------------------------------------

TEST_F(MenuTest, TheSplashCountsToOneHundredHoldsAndThenEntersTheMenu) {
  // The first tutorial step is chosen so that the end of the splash has a visible result: the
  // greeting must be absent while the splash is up and present once the menu has been entered.
  buildMenu(static_cast<int>(GuideStep::FirstEnterMainLayer));
  fh::GameObject* splash = find("Canvas_High/SplashLayer");
  ASSERT_NE(splash, nullptr);
  fh::Ref<fh::GameObject> splashRef = splash->ref();
  fh::GameObject* percent = splash->findChild("text_progress");
  EXPECT_EQ(textOf(percent), "0%") << "first frame, bar empty";
  ASSERT_NE(find("Canvas_High/MainLayer"), nullptr) << "the menu is built under the splash";
  const auto& layers = Global::s_instance->canvas_high->children();
  // The place among the canvas's children is the drawing order, so a lower index lies underneath.
  // The result is -1 when the object is not on this canvas.
  auto indexOf = [&](const fh::GameObject* o) {
    for (size_t i = 0; i < layers.size(); ++i)
      if (layers[i].get() == o) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(indexOf(find("Canvas_High/MainLayer")), indexOf(splash)) << "the splash draws over the menu";

  world->runFor(1.0f);
  // The bar fills in two seconds, so one second gives about half. The range from 48 to 50 allows
  // for the first frame and for cutting the percentage to a whole number.
  const int half = std::stoi(textOf(percent));
  EXPECT_GE(half, 48);
  EXPECT_LE(half, 50);
  world->runFor(1.0f);
  EXPECT_EQ(textOf(percent), "100%");
  EXPECT_FALSE(AudioScript::getInstance()->m_musicPlayer->isPlaying()) << "no music before the menu is entered";
  // With the next wait this brackets the hold of half a second: the splash is still there 0.45 s
  // after the second wait ended and gone at 0.55 s.
  world->runFor(0.45f);
  EXPECT_TRUE(splashRef) << "the full bar holds for half a second";
  EXPECT_EQ(textOf(percent), "100%");
  EXPECT_EQ(find("Canvas_High/GuideTalkLayer"), nullptr);

  world->runFor(0.1f);
  EXPECT_FALSE(splashRef);
  AudioScript* audio = AudioScript::getInstance();
  EXPECT_TRUE(audio->m_musicPlayer->isPlaying());
  EXPECT_EQ(audio->m_musicPlayer->clip()->name(), "Audios/bgm/main_bgm");
  EXPECT_FLOAT_EQ(audio->getMusicVolume(), 0.7f);
  EXPECT_NE(find("Canvas_High/GuideTalkLayer"), nullptr) << "a new player is greeted";
}

TEST_F(MenuTest, StartUpFillsTheTopBarAndPutsTheStoredHeroAndMapOnTheStage) {
  // The values are put in the store before the menu is built, because the start-up is what reads
  // them. Written afterwards, they would not be in the profile that fills the bar.
  stored("material_1", 12345);
  stored("material_2", 77);
  stored("userExp", 150);  // level 2 of (0, 100, 250, ...)
  stored("curUseHeroId", 3);
  stored("curMapId", 2);
  MainLayer* menu = buildMenu();
  ASSERT_NE(menu, nullptr);
  UserData* user = UserData::getInstance();
  EXPECT_EQ(menu->text_name->getText(), user->getName());
  EXPECT_EQ(menu->text_level->getText(), "2");
  EXPECT_EQ(menu->text_gold->getText(), "1.2w");
  EXPECT_EQ(menu->text_diamond->getText(), "77");
  // The bar measures the total experience against the next level's threshold, not against the
  // distance between two levels. At level 2 that is row 3, so 150 of 250 fills 0.6 of the full
  // width.
  const float next = static_cast<float>(UserLevelEntity::getInstance()->getDataById(3)->exp);
  EXPECT_NEAR(width(menu->level_progress_front.get()), 150.0f / next * menu->levelProgressSize.x, 0.01f);

  // The maps lie 12 units apart along the strip, which moves left to bring one to the middle: x is
  // -12 * (map - 1), so 0 for map 1, -12 for map 2 and -24 for map 3.
  EXPECT_TRUE(near(stageStrip()->transform().localPosition(), {-12, 0, 0})) << "map 2 at once, no hop";
  EXPECT_FALSE(menu->isChangeMaping);
  EXPECT_TRUE(find("mainWorld")->activeSelf());
  ASSERT_TRUE(menu->heroObj);
  EXPECT_EQ(menu->heroObj->name(), "Hero3");
  EXPECT_EQ(menu->shownHeroId(), 3);

  // A currency change anywhere redraws the bar.
  user->changeMaterial(MaterialType::Diamond, 10000);
  EXPECT_EQ(menu->text_diamond->getText(), "1.0w");
}

TEST_F(MenuTest, ThePreviewHeroIsTheBattleTemplateWithoutItsBattleParts) {
  MainLayer* menu = buildMenu();
  ASSERT_NE(menu, nullptr);
  // The weapon is changed before showHero, because the preview is dressed while it is built.
  // Weapon 6 is then the one that the loop at the end expects to find shown.
  UserData::getInstance()->changeHeroUseWeapon(2, 6);
  menu->showHero(2);
  // The old preview hero leaves the stage with this frame. Without the step it could still be
  // counted among the children below.
  world->step();
  EXPECT_EQ(UserData::getInstance()->getCurUseHeroId(), 2);
  EXPECT_EQ(fh::KeyValueStore::shared().getInt("curUseHeroId", 0), 2);
  fh::GameObject* point = heroPoint();
  ASSERT_EQ(point->childCount(), 2u) << "the stage's first child stays, the old hero went";
  EXPECT_EQ(point->child(0)->name(), "shadow");
  fh::GameObject* hero = point->child(1);
  EXPECT_EQ(hero, menu->heroObj.get());
  EXPECT_EQ(hero->name(), "Hero2");
  EXPECT_EQ(hero->getComponent<HeroScript>(), nullptr);
  EXPECT_EQ(hero->getComponent<fh::CharacterController>(), nullptr);
  EXPECT_EQ(hero->findChild("blood"), nullptr);
  EXPECT_TRUE(sameAngles(hero->transform().eulerAngles(), {0, 180, 0}));
  // Dressed as the battle dresses it: the skin in use and only the weapon in use shown.
  const SkinData* skin = SkinEntity::getInstance()->getDataById(UserData::getInstance()->getHeroCurUseSkin(2));
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(hero->findChild("skin")->getComponent<fh::MeshRenderer>()->material, "Materials/" + skin->material);
  // The mounts carry their weapons together, and a weapon is shown or hidden by its scale, 1 or 0.
  // The loop therefore also catches a second weapon left visible on another mount.
  for (const auto& mount : hero->getComponent<BindObj>()->weaponPointList)
    for (const auto& weapon : mount->children())
      EXPECT_FLOAT_EQ(weapon->transform().localScale().x, weapon->name() == "Weapons_6" ? 1.0f : 0.0f)
          << weapon->name();
}

TEST_F(MenuTest, StoredChoicesOutsideTheTablesFallBackToTheFirstHeroAndMap) {
  stored("curMapId", 7);
  stored("curUseHeroId", 9);
  MainLayer* menu = buildMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(near(stageStrip()->transform().localPosition(), {0, 0, 0})) << "map 1";
  ASSERT_TRUE(menu->heroObj);
  EXPECT_EQ(menu->heroObj->name(), "Hero1");
  EXPECT_TRUE(logged("holds map 7"));
  EXPECT_TRUE(logged("holds hero 9"));

  // After the fallback the menu must still work normally: a valid choice is accepted and replaces
  // the 7 in the store.
  menu->changeMap(2, true);
  EXPECT_EQ(storedInt("curMapId"), 2);
}

// ---- the top bar -------------------------------------------------------------------------------

TEST_F(MenuTest, TheExpPanelShowsExperienceAgainstTheNextLevelOrTheTopOne) {
  stored("userExp", 50);
  MainLayer* menu = buildMenu();
  ASSERT_NE(menu, nullptr);
  fh::GameObject* panel = menu->expInfoPanel.get();
  // The panel is hidden by a scale of zero and not by switching the object off, so its texts can
  // be read while it is closed.
  EXPECT_FLOAT_EQ(panel->transform().localScale().x, 0.0f);
  menu->onClickShowExpInfoPanel();
  EXPECT_FLOAT_EQ(panel->transform().localScale().x, 1.0f);
  EXPECT_EQ(textOf(panel->findChild("bg/exp")), "50/100");
  // Kept so that the check after closing can show that the label is left as it was. It changes
  // only further down, when the top level is reached.
  const std::string label = textOf(panel->findChild("bg/Text"));
  world->runFor(0.25f);
  EXPECT_NEAR(panel->findChild("bg")->transform().localScale().x, 1.0f, kEps);

  menu->onClickCloseExpInfoPanel();
  world->runFor(0.25f);
  EXPECT_FLOAT_EQ(panel->transform().localScale().x, 0.0f);
  EXPECT_EQ(textOf(panel->findChild("bg/Text")), label);

  // There is no next row at the top level, so the panel shows the experience against the top
  // level's own threshold. The extra 5 takes the player past it, which tests that the bar further
  // down stays at its full width instead of growing beyond it.
  const UserLevelData& top = UserLevelEntity::getInstance()->dataList.back();
  UserData::getInstance()->setUserExp(top.exp + 5);
  menu->onClickShowExpInfoPanel();
  EXPECT_EQ(textOf(panel->findChild("bg/exp")), std::to_string(top.exp + 5) + "/" + std::to_string(top.exp));
  EXPECT_EQ(textOf(panel->findChild("bg/Text")), "您已满级");
  menu->refreshUI();
  EXPECT_FLOAT_EQ(width(menu->level_progress_front.get()), menu->levelProgressSize.x) << "a full bar at the top level";
}

// ---- the tab bar -------------------------------------------------------------------------------

struct PageCase {
  // The menu's click handler for the tab, held as a member pointer so that one test body can run
  // for each of the page tabs.
  void (MainLayer::*handler)();
  MainLayer::BottomTab tab;
  const char* page;
  fh::Vec3 cameraPos, cameraRot;
  // Seconds the camera takes to reach the pose above. The test waits this long after the tab
  // change, although the move is already under way by then.
  float duration;
};

class MenuTabs : public MenuTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(MenuTabs, APageTabGrowsItsButtonMovesTheCameraAndShowsItsPageOnce) {
  const PageCase& c = GetParam();
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  fh::GameObject* tabs = menu->bottomTabs.get();
  fh::GameObject* mainBtn = tabs->findChild("btn_main");
  // The enum value of a tab doubles as its child index under bottomTabs. Reordering the children
  // in the template without the enum would make the handlers and this test pick the wrong button.
  fh::GameObject* chosen = tabs->child(static_cast<size_t>(c.tab));
  // Measured before the tap, because this width is needed twice: it sets how many frames the
  // change takes, and it is the width the main button must shrink to.
  const float narrow = width(chosen);
  EXPECT_FLOAT_EQ(width(mainBtn), MainLayer::kCurTabWidth);

  (menu->*c.handler)();
  EXPECT_FALSE(menu->canRotateHeroArea);
  EXPECT_TRUE(menu->isChangeTabing);
  EXPECT_EQ(menu->curBottomTab, c.tab);
  // Exactly one label may be tinted, so the others are checked for plain white as well. This
  // catches a former tab that keeps its highlight.
  for (size_t i = 0; i < tabs->childCount(); ++i) {
    const fh::Color col = tabs->child(i)->findChild("Text")->getComponent<fh::Text>()->color;
    if (i == static_cast<size_t>(c.tab)) {
      EXPECT_NEAR(col.r, 134 / 255.0f, kEps);
      EXPECT_NEAR(col.g, 96 / 255.0f, kEps);
      EXPECT_NEAR(col.b, 67 / 255.0f, kEps);
    } else {
      EXPECT_TRUE(col.r == 1 && col.g == 1 && col.b == 1) << i;
    }
  }
  fh::GameObject* normal = Global::s_instance->canvas.get();
  // The page goes on the normal canvas while the menu stays on the high one, so the tab bar
  // remains visible above the page and can still be tapped.
  EXPECT_EQ(shownOn<LayerBase>(normal), 1) << "the page under the menu";
  ASSERT_EQ(LayerManager::lastLayer.size(), 1u);
  EXPECT_EQ(LayerManager::lastLayer[0]->gameObject().name(), c.page);
  EXPECT_FLOAT_EQ(menu->btn_startGame->transform().localScale().x, 0.0f) << "the main page's buttons go";

  // Six units a frame: the narrow button reaches 200 and the main one is as narrow as it was.
  const int frames = static_cast<int>((MainLayer::kCurTabWidth - narrow) / MainLayer::kTabStep);
  // One frame short of the full change, so the flag must still be set. The single step after it
  // completes the widths and clears the flag, which fixes the length of the change to the frame.
  world->step(frames - 1);
  EXPECT_TRUE(menu->isChangeTabing);
  world->step();
  EXPECT_FALSE(menu->isChangeTabing);
  EXPECT_FLOAT_EQ(width(chosen), MainLayer::kCurTabWidth);
  EXPECT_FLOAT_EQ(width(mainBtn), narrow);
  EXPECT_NEAR(menu->tab_bg->transform().position().x, chosen->transform().position().x, kEps);
  EXPECT_EQ(menu->beforeTabBtn.get(), chosen);
  world->runFor(0.2f);
  EXPECT_NEAR(chosen->findChild("icon")->transform().localScale().x, 1.2f, kEps);
  EXPECT_NEAR(mainBtn->findChild("icon")->transform().localScale().x, 1.0f, kEps);

  world->runFor(c.duration);
  EXPECT_TRUE(near(camera()->transform().position(), c.cameraPos)) << camera()->transform().position().y;
  EXPECT_TRUE(sameAngles(camera()->transform().localEulerAngles(), c.cameraRot));

  // A second tap while the page is open changes nothing.
  fh::Ref<LayerBase> page = LayerManager::lastLayer[0];
  // A position that belongs to no tab. If the second tap started a camera move, the camera would
  // leave it within the wait below, even though the move's goal is where the camera was a moment
  // ago.
  camera()->transform().setPosition({5, 5, 5});
  (menu->*c.handler)();
  world->runFor(0.8f);
  EXPECT_TRUE(page);
  EXPECT_EQ(shownOn<LayerBase>(normal), 1);
  EXPECT_TRUE(near(camera()->transform().position(), {5, 5, 5}));
  EXPECT_FALSE(menu->isChangeTabing);

  // Back to the main tab: the page closes, the buttons fly home, the camera returns.
  menu->onClickMain();
  EXPECT_TRUE(menu->canRotateHeroArea);
  // The way back covers the same difference in width at the same step, so it needs the same number
  // of frames. The half second after it covers the camera's return and the flight of the buttons.
  world->step(frames);
  world->runFor(0.5f);
  EXPECT_FALSE(page);
  EXPECT_TRUE(LayerManager::lastLayer.empty());
  EXPECT_TRUE(near(camera()->transform().position(), {0, 1, -6}));
  EXPECT_TRUE(sameAngles(camera()->transform().localEulerAngles(), {5, 0, 0}));
  EXPECT_FLOAT_EQ(menu->btn_startGame->transform().localScale().x, 1.0f);
  // The buttons are compared with the places that the menu itself remembers, so the test holds
  // wherever the template puts them.
  const fh::Vec3 home = menu->btn_startGame->transform().localPosition();
  EXPECT_NEAR(home.x, menu->btnStartGamePos.x, kEps);
  EXPECT_NEAR(home.y, menu->btnStartGamePos.y, kEps);
  EXPECT_NEAR(menu->btn_map->transform().localPosition().x, menu->btnMapPos.x, kEps);
  EXPECT_FLOAT_EQ(width(mainBtn), MainLayer::kCurTabWidth);
}

// Achievement, shop and rank share one camera pose and a move of 0.7 s. The hero page has its own
// pose, with a tilt of 5 degrees and a move of 0.5 s.
INSTANTIATE_TEST_SUITE_P(
    Pages, MenuTabs,
    ::testing::Values(
        PageCase{&MainLayer::onClickAchievement,
                 MainLayer::BottomTab::Achievement,
                 "AchievementLayer",
                 {0, -4.5f, -10},
                 {0, 0, 0},
                 0.7f},
        PageCase{&MainLayer::onClickHero, MainLayer::BottomTab::Hero, "HeroLayer", {0, -0.19f, -10}, {5, 0, 0}, 0.5f},
        PageCase{&MainLayer::onClickShop, MainLayer::BottomTab::Shop, "ShopLayer", {0, -4.5f, -10}, {0, 0, 0}, 0.7f},
        PageCase{&MainLayer::onClickRank, MainLayer::BottomTab::Rank, "RankLayer", {0, -4.5f, -10}, {0, 0, 0}, 0.7f}));

TEST_F(MenuTest, TheMainTabOnTheMainTabOnlyReplaysTheCameraMove) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  // Knocks the camera out of its pose, since a replayed move that starts at its own goal could not
  // be seen.
  camera()->transform().setPosition({3, 3, 3});
  camera()->transform().setLocalEulerAngles({20, 10, 0});
  const fh::Vec3 startPos = menu->btn_startGame->transform().localPosition();
  menu->onClickMain();
  EXPECT_FALSE(menu->isChangeTabing) << "no tab change";
  // The tween handle would be valid if a flight had been started. Checking it directly is stricter
  // than comparing positions, because a flight from home to home would not show there.
  EXPECT_FALSE(menu->tween_btnStartGame.valid()) << "the buttons do not fly";
  world->runFor(0.55f);
  EXPECT_TRUE(near(camera()->transform().position(), {0, 1, -6}));
  EXPECT_TRUE(sameAngles(camera()->transform().localEulerAngles(), {5, 0, 0}));
  EXPECT_TRUE(near(menu->btn_startGame->transform().localPosition(), startPos));
}

TEST_F(MenuTest, ATabTapDuringATabChangeIsIgnored) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  menu->onClickRank();
  // Two frames leave the widths far from done, so the tap on the shop falls inside the change. It
  // must be dropped whole: no new current tab, no page and no entry in the list.
  world->step(2);
  menu->onClickShop();
  EXPECT_EQ(menu->curBottomTab, MainLayer::BottomTab::Rank);
  EXPECT_EQ(ShopLayer::s_instance.get(), nullptr);
  EXPECT_EQ(LayerManager::lastLayer.size(), 1u);
}

// ---- the preview hero --------------------------------------------------------------------------

TEST_F(MenuTest, ADragThatBeginsOnTheStageSpinsTheHeroHalfADegreeAPixel) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  auto& input = fh::Input::instance().scripted();
  // Turns the stage back to zero, drags over three frames and returns the distance in window
  // pixels. The spin is measured in those pixels while the test gives canvas units, so the
  // expected angle has to come from the converted distance.
  auto drag = [&](fh::Vec2 from, fh::Vec2 to) {
    const fh::Vec2 a = fh::UiSpace::canvasToWindow(from), b = fh::UiSpace::canvasToWindow(to);
    heroPoint()->transform().setLocalEulerAngles({0, 0, 0});
    input.press(a.x, a.y);
    world->step();
    input.move(b.x, b.y);
    world->step();
    input.release();
    world->step();
    return b.x - a.x;
  };
  const float pixels = drag({0, 0}, {100, 0});
  ASSERT_GT(pixels, 0.0f);
  // A drag to the right turns the hero by a negative angle: 100 pixels give -50 degrees. That may
  // read back as 310, which is why the angles are compared with sameAngles.
  EXPECT_TRUE(sameAngles(heroPoint()->transform().localEulerAngles(), {0, -0.5f * pixels, 0}));

  // The drag ends on the stage but starts on the tab bar. The place of the press decides, so a
  // finger that slides in from a button must not turn the hero.
  drag({0, -700}, {100, 0});  // begins on the tab bar
  EXPECT_TRUE(sameAngles(heroPoint()->transform().localEulerAngles(), {0, 0, 0}));

  menu->canRotateHeroArea = false;
  drag({0, 0}, {100, 0});
  EXPECT_TRUE(sameAngles(heroPoint()->transform().localEulerAngles(), {0, 0, 0}));
}

TEST_F(MenuTest, HeroSpinIsSwitchedByTheMenusButtonsAndPopups) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool spins;
  };
  // Looks the popup up at each call, because the steps open and close several copies. A pointer
  // taken once would refer to a popup that is already gone.
  auto modeChoice = [&] { return ChoiceModeLayer::s_instance.get(); };
  auto mapChoice = [&] { return ChoiceMapLayer::s_instance.get(); };
  // The steps form one sequence, and each starts from the state that the previous one left. The
  // order must be kept: a close step needs the popup opened just before it.
  const std::vector<Step> steps = {
      {"start game", [&] { menu->onClickStartGame(); }, false},
      {"endless mode", [&] { modeChoice()->onClickWuJinSingle(); }, true},
      {"start game again", [&] { menu->onClickStartGame(); }, false},
      {"two-player endless", [&] { modeChoice()->onClickWuJinDouble(); }, true},
      {"start game, then close", [&] { menu->onClickStartGame(); }, false},
      {"mode choice closed", [&] { modeChoice()->onClickClose(); }, true},
      {"settings",
       [&] {
         world->runFor(0.4f);
         menu->onClickSet();
       },
       false},
      {"settings closed",
       [&] {
         SetLayer::s_instance->onClickClose();
         world->runFor(0.5f);
       },
       true},
      {"map", [&] { menu->onClickMap(); }, false},
      {"map choice closed",
       [&] {
         mapChoice()->onClickClose();
         world->runFor(0.4f);
       },
       true},
      {"map again", [&] { menu->onClickMap(); }, false},
      {"a map chosen",
       [&] {
         world->step();
         mapChoice()->onClickMap(2);
       },
       false},
      {"rank tab",
       [&] {
         // The chosen map sets off a move of about 3.6 s: 0.3 s up, 3 s of sliding and 0.3 s down.
         // The wait lets it finish before the next tab is tapped.
         world->runFor(3.7f);
         menu->onClickRank();
       },
       false},
      {"main tab",
       [&] {
         // Gives the tab change time to end. A tap during the change is ignored, and the step
         // would then check a flag that the tap had not set. The hero step waits for the same
         // reason.
         world->runFor(0.3f);
         menu->onClickMain();
       },
       true},
      {"hero tab",
       [&] {
         world->runFor(0.3f);
         menu->onClickHero();
       },
       false},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(menu->canRotateHeroArea, s.spins) << s.what;
  }
}

// ---- the stage strip ---------------------------------------------------------------------------

TEST_F(MenuTest, ChangingTheMapHopsTheHeroWhileTheStripSlides) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  fh::GameObject* strip = stageStrip();
  fh::GameObject* point = heroPoint();
  menu->changeMap(3, true);
  EXPECT_EQ(UserData::getInstance()->getCurMapId(), 3) << "stored at once";
  EXPECT_EQ(storedInt("curMapId"), 3);
  EXPECT_TRUE(menu->isChangeMaping);
  world->runFor(0.3f);
  // The move has three parts: the hero rises to 30 in 0.3 s, the strip slides for 3 s, and the
  // hero drops in 0.3 s. This is the end of the first part, with the strip still in place.
  EXPECT_NEAR(point->transform().localPosition().y, 30.0f, 0.01f);
  EXPECT_NEAR(strip->transform().localPosition().x, 0.0f, 0.01f);
  world->runFor(1.5f);
  // Half of the slide from 0 to -24 is -12. An in-out curve is symmetric, so half the time gives
  // half the way; the wider tolerance is there because the strip is fastest at this point.
  EXPECT_NEAR(strip->transform().localPosition().x, -12.0f, 0.05f) << "half way, in-out";
  menu->onClickMap();
  EXPECT_EQ(ChoiceMapLayer::s_instance.get(), nullptr) << "no map choice while the stage moves";
  world->runFor(1.5f);
  EXPECT_NEAR(strip->transform().localPosition().x, -24.0f, 0.01f);
  // The flag is cleared when the strip has arrived, not when the hero has landed. A new map can
  // therefore be chosen during the drop, and the next check shows that the hero is still in the
  // air.
  EXPECT_FALSE(menu->isChangeMaping) << "free again as the hero drops";
  EXPECT_GT(point->transform().localPosition().y, 1.0f);
  world->runFor(0.31f);
  EXPECT_NEAR(point->transform().localPosition().y, 0.0f, 0.01f);

  // The same map again moves nothing; without the hop the strip stands there at once.
  menu->changeMap(3, true);
  EXPECT_FALSE(menu->isChangeMaping);
  world->runFor(0.3f);
  EXPECT_NEAR(point->transform().localPosition().y, 0.0f, 0.01f);
  // Without the hop the position and the store are updated within the call. No frame runs before
  // the checks, and the flag that blocks the map choice is not set.
  menu->changeMap(1, false);
  EXPECT_TRUE(near(strip->transform().localPosition(), {0, 0, 0}));
  EXPECT_FALSE(menu->isChangeMaping);
  EXPECT_EQ(storedInt("curMapId"), 1);
}

// ---- red points and fly effects ----------------------------------------------------------------

TEST_F(MenuTest, TheAchievementRedPointFollowsUncollectedAchievementsThatAreMet) {
  MainLayer* menu = buildMenu();
  ASSERT_NE(menu, nullptr);
  fh::GameObject* point = menuChild("bottom/bottomTabs/btn_achievement/icon/redPoint");
  ASSERT_NE(point, nullptr);
  // The point is worked out anew in refreshUI, so a change in the profile is followed by a refresh
  // before the scale is read. A scale of 1 means shown.
  auto shown = [&] {
    menu->refreshUI();
    return point->transform().localScale().x == 1.0f;
  };
  UserData* user = UserData::getInstance();
  EXPECT_FALSE(shown()) << "a new player has met nothing";
  struct Case {
    const char* what;
    std::function<void()> meet;
    // Positive when the change is expected to meet a row, and then the row whose reward is
    // collected. The -1 marks a step after which the point must stay hidden.
    int achievement;  // the row that is met
  };
  // The cases build on one another in a single profile. The kills add up, 49 and then 1 more, so
  // the pair tests the threshold of 50 from both sides.
  const std::vector<Case> cases = {
      {"type 1: player level 2", [&] { user->setUserExp(100); }, 1},
      {"type 2: 50 kills", [&] { user->addKillEnemy(49); }, -1},
      {"type 2: 50 kills", [&] { user->addKillEnemy(1); }, 8},
      {"type 3: every level of map 1",
       [&] { user->setPassMapLevel(1, MapEntity::getInstance()->getDataById(1)->allLevel); }, 13},
  };
  for (const Case& c : cases) {
    c.meet();
    EXPECT_EQ(shown(), c.achievement > 0) << c.what;
    if (c.achievement > 0) {
      // Collecting the reward puts the point out again, so the next case starts from hidden.
      // Otherwise a point left over from this row would pass for the next one.
      user->getAchievementReward(c.achievement);
      EXPECT_FALSE(shown()) << c.what << ", collected";
    }
  }
  EXPECT_FLOAT_EQ(point->transform().localScale().y, 1.0f);
}

TEST_F(MenuTest, TheShopRedPointIsHiddenEverySecond) {
  MainLayer* menu = buildMenu();
  ASSERT_NE(menu, nullptr);
  fh::GameObject* point = menuChild("bottom/bottomTabs/btn_shop/icon/redPoint");
  ASSERT_NE(point, nullptr);
  // Shown by hand, so that the timer has something to hide. The timer sets just the x scale to 0,
  // which is enough to make the icon vanish, and leaves y and z at 1.
  point->transform().setLocalScale(1.0f);
  world->runFor(1.0f);
  EXPECT_TRUE(near(point->transform().localScale(), {0, 1, 1}));
  point->transform().setLocalScale(1.0f);
  // Half a second after the last tick nothing has happened yet; the other half brings the next
  // one. The hiding is thus tied to a period of a second and does not happen on each frame.
  world->runFor(0.5f);
  EXPECT_FLOAT_EQ(point->transform().localScale().x, 1.0f);
  world->runFor(0.5f);
  EXPECT_FLOAT_EQ(point->transform().localScale().x, 0.0f);
}

TEST_F(MenuTest, FlyEffectIconsLandOneAfterAnotherAndVanish) {
  MainLayer* menu = buildMenu();
  ASSERT_NE(menu, nullptr);
  const fh::Vec3 from{-200, -300, 0};
  // Read from the icon in the top bar, so the goal is a world position, the same kind of value as
  // the from point and the icon positions compared below.
  const fh::Vec3 to = menuChild("top/img_diamonds")->transform().position();
  struct Effect {
    void (MainLayer::*show)(fh::Vec3, fh::Vec3);
    fh::GameObject* container;
  };
  for (const Effect& e : {Effect{&MainLayer::showZuanShiEffect, menu->zuanshiEffect.get()},
                          Effect{&MainLayer::showFewGoldEffect, menu->fewGoldEffect.get()},
                          Effect{&MainLayer::showManyGoldEffect, menu->manyGoldEffect.get()}}) {
    ASSERT_GE(e.container->childCount(), 3u);
    (menu->*e.show)(from, to);
    EXPECT_TRUE(near(e.container->transform().position(), from));
    fh::GameObject* icons[3] = {e.container->child(0), e.container->child(1), e.container->child(2)};
    for (fh::GameObject* icon : icons) EXPECT_FLOAT_EQ(icon->transform().localScale().x, 1.0f);
    const double shown = world->engine().time();
    // Runs up to a time counted from the start of the effect. Each wait is worked out from the
    // engine's clock, so the rounding to whole frames in one wait does not add up over the six of
    // them.
    auto runUntil = [&](double t) { world->runFor(static_cast<float>(shown + t - world->engine().time())); };
    // The icons start one after another: the first lands at 0.4 s and the others follow at
    // intervals of 0.15 s. The checks look 0.02 s before and after these times.
    const float lands[3] = {0.4f, 0.55f, 0.7f};
    for (int i = 0; i < 3; ++i) {
      runUntil(lands[i] - 0.02f);
      // The icon shrinks on its way but is still well above zero just before it lands. It then
      // drops to 0 on arrival and does not fade out gradually at the goal.
      EXPECT_GT(icons[i]->transform().localScale().x, 0.4f) << "icon " << i << " still flying";
      runUntil(lands[i] + 0.02f);
      EXPECT_FLOAT_EQ(icons[i]->transform().localScale().x, 0.0f) << "icon " << i << " landed";
      EXPECT_TRUE(near(icons[i]->transform().position(), to, 0.01f)) << "icon " << i;
    }
    world->runFor(1.0f);
  }
}

// ---- Escape and the tutorial --------------------------------------------------------------------

TEST_F(MenuTest, EscapeClosesTheTopmostPopupAndOtherwiseNothing) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  // Sends the key and runs two frames, so that the key is seen and a close that starts on it can
  // begin.
  auto escape = [&] {
    fh::Input::instance().scripted().key("Escape");
    world->step(2);
  };
  struct Case {
    const char* what;
    std::function<void()> open;
    std::function<bool()> isOpen;
  };
  const std::vector<Case> cases = {
      {"mode choice", [&] { menu->onClickStartGame(); }, [] { return static_cast<bool>(ChoiceModeLayer::s_instance); }},
      {"map choice", [&] { menu->onClickMap(); }, [] { return static_cast<bool>(ChoiceMapLayer::s_instance); }},
      {"exp panel", [&] { menu->onClickShowExpInfoPanel(); },
       [&] { return menu->expInfoPanel->transform().localScale().x > 0; }},
      {"settings", [&] { menu->onClickSet(); }, [] { return static_cast<bool>(SetLayer::s_instance); }},
  };
  // The popups are opened one at a time, and each must be gone before the next case. The half
  // second gives the closing animations time to finish, since a popup that is still shrinking
  // would count as open.
  for (const Case& c : cases) {
    c.open();
    world->step(2);
    ASSERT_TRUE(c.isOpen()) << c.what;
    escape();
    world->runFor(0.5f);
    EXPECT_FALSE(c.isOpen()) << c.what;
    EXPECT_TRUE(MainLayer::s_instance) << c.what;
  }
  escape();
  EXPECT_TRUE(MainLayer::s_instance) << "nothing to close: the menu stays as it is";
  EXPECT_EQ(menu->curBottomTab, MainLayer::BottomTab::Main);
}

TEST_F(MenuTest, ANewPlayerIsLedFromTheWelcomeToTheFirstBattle) {
  MainLayer* menu = buildEnteredMenu(static_cast<int>(GuideStep::FirstEnterMainLayer));
  ASSERT_NE(menu, nullptr);
  auto* talk = find("Canvas_High/GuideTalkLayer")->getComponent<GuideTalkLayer>();
  world->runFor(0.5f);
  EXPECT_EQ(talk->finalShowText, Consts::guide_tip_welcome);
  // The first tap completes the text, which is still being typed, and the second ends the talk.
  // Its action then puts up the finger that is looked for next.
  talk->showTalk();
  talk->showTalk();
  world->step();
  auto* finger = find("Canvas_High/GuideFingerLayer")->getComponent<GuideFingerLayer>();
  ASSERT_NE(finger, nullptr);
  // The finger points at the start button by world position, so a change to the menu's layout is
  // followed without a new number in the test.
  EXPECT_TRUE(near(finger->img_finger->transform().position(), menu->btn_startGame->transform().position()));
  // Escape does not break the chain.
  fh::Input::instance().scripted().key("Escape");
  // The key arrives while the finger is up. If it closed the finger or the menu, the click below
  // would have nothing to act on and the new player would be stuck.
  world->step(2);
  finger->onClickFinger();
  world->step();
  ASSERT_TRUE(ChoiceModeLayer::s_instance);
  fh::GameObject* stage = ChoiceModeLayer::s_instance->bg->findChild("btn_guanqia");
  // The second finger has the same name and path as the first. The step after the tap has removed
  // the first one, so the lookup finds the new layer.
  auto* second = find("Canvas_High/GuideFingerLayer")->getComponent<GuideFingerLayer>();
  ASSERT_NE(second, nullptr);
  world->runFor(0.4f);  // the panel has slid up to where the finger points
  EXPECT_TRUE(near(second->img_finger->transform().position(), stage->transform().position(), 0.5f));
  // Opening the mode choice does not move the tutorial on; the step advances with the second tap.
  // A player who leaves in between gets the whole chain again at the next start.
  EXPECT_EQ(UserData::getInstance()->getGuideStep(), GuideStep::FirstEnterMainLayer);
  second->onClickFinger();
  world->step();
  EXPECT_EQ(UserData::getInstance()->getGuideStep(), GuideStep::FirstEnterGame);
  EXPECT_EQ(storedInt("guideStep"), 1);
  EXPECT_TRUE(GameScript::s_instance) << "the first battle starts";
  EXPECT_FALSE(MainLayer::s_instance);
}

TEST_F(MenuTest, TheSecondVisitPointsAtTheHeroTab) {
  MainLayer* menu = buildEnteredMenu(static_cast<int>(GuideStep::SecondEngerMainLayer));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(find("Canvas_High/GuideTalkLayer"), nullptr);
  auto* finger = find("Canvas_High/GuideFingerLayer")->getComponent<GuideFingerLayer>();
  ASSERT_NE(finger, nullptr);
  // The finger is placed on a guide point of its own in the template and not on the tab button, so
  // the button's place is not what is compared here.
  EXPECT_TRUE(near(finger->img_finger->transform().position(),
                   menuChild("bottom/btn_hero_guide_point")->transform().position()));
  finger->onClickFinger();
  world->step();
  // One tap does two things: it advances the stored step and opens the hero page through the tab.
  // Both are checked, since the hero page is where the tutorial goes on.
  EXPECT_EQ(UserData::getInstance()->getGuideStep(), GuideStep::FirstEnterHeroLayer);
  EXPECT_TRUE(HeroLayer::s_instance);
  EXPECT_EQ(menu->curBottomTab, MainLayer::BottomTab::Hero);
}

TEST_F(MenuTest, WithTheTutorialOverTheMenuShowsNoGuide) {
  // buildEnteredMenu has already taken the menu past the splash, the moment at which a guide would
  // appear. Finding none here therefore means that none was started.
  buildEnteredMenu(static_cast<int>(GuideStep::End));
  EXPECT_EQ(find("Canvas_High/GuideTalkLayer"), nullptr);
  EXPECT_EQ(find("Canvas_High/GuideFingerLayer"), nullptr);
}

}  // namespace
