// The hero page on the real templates and tables: switching heroes and their previews, the tab
// table, the talent rows' numbers, adding points, the reset, and the tutorial's hero steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "game/shell/Consts.h"
#include "game/shell/GuideFingerLayer.h"
#include "game/shell/GuideTalkLayer.h"
#include "game/shell/TabBase.h"
#include "tests/game/progression/ProgressionTestSupport.h"

namespace {

using progression_test::ProgressionTest;

class HeroLayerTest : public ProgressionTest {
protected:
  // The number is the value of HeroBaseDataType, so 0 is the HP row, 1 the attack row and 2 the
  // attack speed row.
  fh::GameObject* statItem(HeroLayer* page, int type) {
    return page->panel_data->findChild("dataTypes/DataItem" + std::to_string(type));
  }
};

struct SwitchCase {
  // False swaps in the table set in which hero 4 cannot be used.
  bool fourUsable;
  int from;
  bool isLeft;
  int to;
  int sounds;  // "Audios/changeHero", once per step
};

TEST_F(HeroLayerTest, SwitchingGoesRoundTheFourHeroesAndPassesOverAnUnusableOne) {
  const SwitchCase cases[] = {
      {true, 1, true, 4, 1},   // left of the first is the last
      {true, 4, false, 1, 1},  // right of the last is the first
      {true, 2, false, 3, 1},
      {false, 1, true, 3, 2},   // hero 4 unusable: skipped, the sound twice
      {false, 3, false, 1, 2},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.isLeft ? " left" : " right") + (c.fourUsable ? "" : ", hero 4 unusable"));
    TearDown();
    SetUp();
    // The tables have to be chosen after SetUp and before the menu starts, so that the menu and
    // the page both work from them.
    if (!c.fourUsable) useTables("HeroFourUnusable");
    MainLayer* menu = startMenu({{"curUseHeroId", c.from}});
    ASSERT_NE(menu, nullptr);
    HeroLayer* page = openHero();
    ASSERT_NE(page, nullptr);
    // Checks the starting point first: if the page opened on another hero, the switch below would
    // prove nothing.
    ASSERT_EQ(page->curShowHeroId, c.from);
    stopSounds();

    // A skipped hero still counts as a step. Going left from 1 with hero 4 unusable passes 4 and
    // stops at 3, so the sound plays twice. Going right from 3 passes 4 and wraps to 1.
    page->onClickChangeHero(c.isLeft);
    EXPECT_EQ(soundsPlaying("Audios/changeHero"), c.sounds);
    EXPECT_EQ(page->curShowHeroId, c.to);
    // One click has to change the page, the profile, the store, the menu's stage and the name
    // together. If one lagged behind, the player would see one hero and use another.
    EXPECT_EQ(user().getCurUseHeroId(), c.to) << "the shown hero is the one the player uses";
    EXPECT_EQ(fh::KeyValueStore::shared().getInt("curUseHeroId", 0), c.to);
    EXPECT_EQ(menu->shownHeroId(), c.to) << "the menu's stage shows it";
    EXPECT_EQ(page->text_name->getText(), LanguageManager::getValueByKey("hero_name_" + std::to_string(c.to)));
  }
}

struct PreviewCase {
  bool fourUsable;
  int hero;
  int left, right;
};

TEST_F(HeroLayerTest, ThePreviewsShowTheNeighboursInTheTablesOrder) {
  const PreviewCase cases[] = {
      {true, 1, 4, 2},
      {true, 4, 3, 1},
      {false, 1, 3, 2},  // the row before hero 1 (hero 4) is unusable: the one before that
      {false, 3, 2, 1},  // the row after hero 3 is unusable: the one after that
  };
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE("hero " + std::to_string(c.hero) + (c.fourUsable ? "" : ", hero 4 unusable"));
    TearDown();
    SetUp();
    if (!c.fourUsable) useTables("HeroFourUnusable");
    startMenu({{"curUseHeroId", c.hero}});
    HeroLayer* page = openHero();
    ASSERT_NE(page, nullptr);
    // The rule is checked on its own first and then through the sprites and names, so a failure
    // tells a wrong neighbour from a wrong display.
    EXPECT_EQ(HeroLayer::leftPreviewOf(c.hero), c.left);
    EXPECT_EQ(HeroLayer::rightPreviewOf(c.hero), c.right);
    fh::GameObject* root = &page->gameObject();
    EXPECT_EQ(spriteOf(root, "btn_left"), "btn_choice" + std::to_string(c.left));
    EXPECT_EQ(spriteOf(root, "btn_right"), "btn_choice" + std::to_string(c.right));
    EXPECT_EQ(textOf(root, "btn_left/Text"), LanguageManager::getValueByKey("hero_name_" + std::to_string(c.left)));
    EXPECT_EQ(textOf(root, "btn_right/Text"), LanguageManager::getValueByKey("hero_name_" + std::to_string(c.right)));
  }
}

TEST_F(HeroLayerTest, TheTabButtonsSwitchPanelAndSpriteAndLoadTheTab) {
  startMenu();
  HeroLayer* page = openHero();
  ASSERT_NE(page, nullptr);
  struct Tab {
    int tabType;
    CurShowTab tab;
    fh::GameObject* panel;
    const char* button;
  };
  // Tab 1 comes last, so pressing it is a real change from the weapon tab. It also leaves the page
  // on AddPoint, which the check with the value 7 relies on.
  const Tab tabs[] = {{2, CurShowTab::Skin, page->panel_skin.get(), "btn_skin"},
                      {3, CurShowTab::Skill, page->panel_skill.get(), "btn_skill"},
                      {4, CurShowTab::Weapon, page->panel_weapon.get(), "btn_weapon"},
                      {1, CurShowTab::AddPoint, page->panel_data.get(), "btn_data"}};
  for (const Tab& t : tabs) {
    SCOPED_TRACE(t.button);
    stopSounds();
    press(page->content.get(), t.button);
    world->step();
    EXPECT_EQ(page->curShowTab, t.tab);
    EXPECT_EQ(soundsPlaying("Audios/heroLayerClickTab"), 1);
    // After each press all four tabs are checked, not just the pressed one. Comparing addresses
    // picks out the pressed entry, so exactly one panel may be active and one button may carry
    // tab_on.
    for (const Tab& other : tabs) {
      EXPECT_EQ(other.panel->activeSelf(), &other == &t) << other.button << "'s panel";
      EXPECT_EQ(spriteOf(page->content.get(), other.button), &other == &t ? "tab_on" : "tab_off") << other.button;
    }
  }
  // Read while the talent tab is open: what a tab loaded stays there after the player leaves it.
  EXPECT_GT(page->skinListContent->childCount(), 0u) << "the skin tab was loaded";
  EXPECT_EQ(textOf(page->panel_skill.get(), "curLevel"), "等级：1") << "the skill tab was loaded";

  stopSounds();
  // 7 belongs to no tab, so panel and curShowTab must stay as the last press left them.
  page->onClickDataTab(7);
  EXPECT_EQ(soundsPlaying("Audios/heroLayerClickTab"), 1) << "any other value only plays the sound";
  EXPECT_EQ(page->curShowTab, CurShowTab::AddPoint);
  EXPECT_TRUE(page->panel_data->activeSelf());
}

struct StatCase {
  HeroBaseDataType type;
  // Has to agree with the seeded point string below. The loop uses it only to decide whether the
  // add button should be visible.
  int points;
  const char* label;
  const char* base;
  const char* add;
};

TEST_F(HeroLayerTest, TheTalentRowsPrintBaseAndBonusAsTheTablesGiveThem) {
  // heroLevel (1, 1): hp 250, atk 100, atkSpeed 1.25, suckBlood 0.05; hero 1's speed 5.
  // heroPoint: HP 1 point 0.05, Atk 2 points 0.3, AtkSpeed 3 points 0.125, SuckBlood 10 points 0.06.
  const StatCase cases[] = {
      {HeroBaseDataType::HP, 1, "生命(1/10)", "250", "+12.5"},
      {HeroBaseDataType::Atk, 2, "攻击(2/10)", "100", "+30"},
      {HeroBaseDataType::AtkSpeed, 3, "攻速(3/10)", "125%", "+12.5%"},
      {HeroBaseDataType::Speed, 4, "移速(4/10)", "5", "+0%"},  // no row for 4 points: no bonus
      {HeroBaseDataType::SuckBlood, 10, "吸血(10/10)", "5%", "+6%"},
  };
  useTables("Talents");
  // One number per stat in the order of HeroBaseDataType, each followed by a colon. It is stored
  // before the menu starts so that the profile begins with these points.
  fh::KeyValueStore::shared().setString("heroPoint1", "1:2:3:4:10:");
  startMenu();
  HeroLayer* page = openHero();
  ASSERT_NE(page, nullptr);
  // The bonus of health and attack is the row's share of the base: 0.05 x 250 = 12.5 and 0.3 x 100
  // = 30. For attack speed the share itself is printed as a percentage, so 0.125 gives +12.5% and
  // is not multiplied by the base of 1.25.
  for (const StatCase& c : cases) {
    fh::GameObject* item = statItem(page, static_cast<int>(c.type));
    SCOPED_TRACE(c.label);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(textOf(item, "Text"), c.label);
    EXPECT_EQ(textOf(item, "baseNum"), c.base);
    EXPECT_EQ(textOf(item, "addNum"), c.add);
    EXPECT_EQ(shown(item, "btn_addPoint"), c.points <= 9) << "the tenth point hides the button";
  }

  // This clears the points in the profile directly, so the page has to be reloaded by hand. The
  // rest count stays at 0: clearing alone gives no talents back, unlike the reset on the page.
  user().clearHeroAddPoint(1);
  page->loadAddPointData(1);
  EXPECT_EQ(textOf(statItem(page, 0), "addNum"), "+0") << "no row for 0 points";
  EXPECT_EQ(textOf(statItem(page, 2), "addNum"), "+0%");
  EXPECT_EQ(page->text_restPoint->getText(), "天赋点:0");
}

TEST_F(HeroLayerTest, APointCostsOneTalentUpToTheTenthAndIsRefusedAfterOrWithoutTalents) {
  // Attack starts at 9, so one press reaches the limit. Of the three talents two are left, which
  // shows that the later refusal at ten is not caused by a lack of talents.
  fh::KeyValueStore::shared().setString("heroPoint1", "0:9:0:0:0:");
  startMenu({{"material_10", 3}});
  HeroLayer* page = openHero();
  ASSERT_NE(page, nullptr);
  fh::GameObject* atk = statItem(page, 1);

  stopSounds();
  press(atk, "btn_addPoint");
  EXPECT_EQ(user().getHeroAddPoint(1, HeroBaseDataType::Atk), 10);
  EXPECT_EQ(fh::KeyValueStore::shared().getString("heroPoint1"), "0:10:0:0:0:");
  EXPECT_EQ(material(MaterialType::Talent), 2);
  EXPECT_EQ(page->text_restPoint->getText(), "天赋点:2");
  EXPECT_EQ(soundsPlaying("Audios/addPoint"), 1);
  EXPECT_FALSE(shown(atk, "btn_addPoint")) << "the tenth point hides the button";
  EXPECT_EQ(textOf(atk, "Text"), "攻击(10/10)");

  // The button is hidden by now and cannot be pressed, so the handler is called directly.
  page->onClickAddPoint(1);  // the handler itself refuses an eleventh
  EXPECT_EQ(toasts(), std::vector<std::string>{"该属性的天赋点已加满"});
  EXPECT_EQ(user().getHeroAddPoint(1, HeroBaseDataType::Atk), 10);
  EXPECT_EQ(material(MaterialType::Talent), 2);

  // Spends the last two talents. The health row has no points yet, so only the missing talent can
  // be the reason for this refusal.
  user().changeMaterial(MaterialType::Talent, -2);
  press(statItem(page, 0), "btn_addPoint");
  // Only the newest toast is compared, as the earlier one may still be in the list.
  EXPECT_EQ(toasts().back(), "天赋点不足");
  EXPECT_EQ(user().getHeroAddPoint(1, HeroBaseDataType::HP), 0);
  EXPECT_EQ(material(MaterialType::Talent), 0);
}

struct ResetCase {
  const char* points;
  int diamonds;
  bool resets;
  // No talents are seeded, so talentsAfter is just the sum of the returned points: 3 + 0 + 10 + 0
  // + 2 = 15.
  int talentsAfter, diamondsAfter;
};

TEST_F(HeroLayerTest, TheResetReturnsEveryPointForAHundredDiamonds) {
  const ResetCase cases[] = {
      {"3:0:10:0:2:", 100, true, 15, 0},
      {"3:0:10:0:2:", 99, false, 0, 99},    // toasts, changes nothing, the dialog stays open
      {"0:0:0:0:0:", 150, true, 0, 50},     // charged with no points
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(std::string(c.points) + " with " + std::to_string(c.diamonds) + " diamonds");
    TearDown();
    SetUp();
    fh::KeyValueStore::shared().setString("heroPoint1", c.points);
    startMenu({{"material_2", c.diamonds}});
    HeroLayer* page = openHero();
    ASSERT_NE(page, nullptr);

    press(page->panel_data.get(), "btn_xidian");
    // Gives the dialog time to grow in. The scale check below expects it to have reached full
    // size.
    world->runFor(0.5f);
    ASSERT_TRUE(shown(page->panel_dialog.get(), ""));
    EXPECT_NEAR(page->panel_dialog->findChild("bg")->transform().localScale().x, 1.0f, 1e-4);

    press(page->panel_dialog.get(), "bg/btn_sure");
    world->runFor(0.5f);
    EXPECT_EQ(material(MaterialType::Talent), c.talentsAfter);
    EXPECT_EQ(material(MaterialType::Diamond), c.diamondsAfter);
    // A refused reset must leave the stored string exactly as it was seeded, not only the totals.
    EXPECT_EQ(fh::KeyValueStore::shared().getString("heroPoint1"), c.resets ? "0:0:0:0:0:" : c.points);
    EXPECT_EQ(shown(page->panel_dialog.get(), ""), !c.resets) << "a reset closes the dialog";
    if (c.resets) {
      EXPECT_EQ(textOf(statItem(page, 2), "Text"), "攻速(0/10)");
      EXPECT_EQ(page->text_restPoint->getText(), "天赋点:" + std::to_string(c.talentsAfter));
      EXPECT_TRUE(toasts().empty());
    } else {
      EXPECT_EQ(toasts(), std::vector<std::string>{"钻石不足"});
    }
  }
}

TEST_F(HeroLayerTest, EscapeClosesTheResetDialogAndChangesNothing) {
  // 500 diamonds would pay for a reset, so the unchanged balance shows that Escape cancels the
  // dialog and does not confirm it.
  startMenu({{"material_2", 500}});
  HeroLayer* page = openHero();
  ASSERT_NE(page, nullptr);
  page->onClickXiDian();
  world->runFor(0.5f);
  ASSERT_TRUE(page->isResetDialogShown());
  fh::Input::instance().scripted().key("Escape");
  world->runFor(0.6f);
  EXPECT_FALSE(shown(page->panel_dialog.get(), ""));
  EXPECT_EQ(material(MaterialType::Diamond), 500);
  // One key press closes only the topmost thing: the dialog goes and the page under it remains.
  EXPECT_TRUE(HeroLayer::s_instance) << "the page stays";
}

TEST_F(HeroLayerTest, OpeningAtGuideStepThreeRunsTheTenHeroStepsAndEndsTheTutorial) {
  startMenu({{"guideStep", 3}, {"curUseHeroId", 1}});
  HeroLayer* page = openHero();
  ASSERT_NE(page, nullptr);

  std::vector<std::string> said;
  // Shows every text of the talk box and dismisses it; false when no talk box is open.
  auto talkThrough = [&] {
    // The helpers return bool and leave the ASSERT to the caller, because gtest's ASSERT macros
    // can only be used in functions that return void.
    world->runFor(0.5f);
    auto* talk = world->findComponent<GuideTalkLayer>("Canvas_High/GuideTalkLayer");
    if (!talk) return false;
    said.push_back(talk->finalShowText);  // the box types its first text once it has slid in
    // The texts are gathered before the first tap, since showTalk moves the box on through them.
    said.insert(said.end(), talk->talkList.begin(), talk->talkList.end());
    // The limit of ten taps ends the loop if the box never finishes, so a broken box fails the
    // test and does not hang it.
    for (int taps = 0; taps < 10 && !talk->isFinished; ++taps) talk->showTalk();
    world->step();
    return true;
  };
  // Taps the pointing hand, after checking what it points at.
  auto tapFinger = [&](const std::string& target) {
    world->runFor(0.3f);
    auto* finger = world->findComponent<GuideFingerLayer>("Canvas_High/GuideFingerLayer");
    if (!finger) return false;
    // Both positions are in world space, so the ring can be compared with a button that sits
    // elsewhere in the hierarchy.
    const fh::Vec3 at = page->gameObject().findChild(target)->transform().position();
    const fh::Vec3 ring = finger->img_circle->transform().position();
    EXPECT_NEAR(ring.x, at.x, 0.5f) << target;
    EXPECT_NEAR(ring.y, at.y, 0.5f) << target;
    // Tapping the hand has to do what the button under it does: the checks after each call expect
    // the tab or the hero to have changed.
    finger->onClickFinger();
    world->step();
    return true;
  };

  // Talk boxes and pointing hands take turns, five boxes and four hands. Each call depends on the
  // one before it, so the order cannot be changed.
  ASSERT_TRUE(talkThrough());
  ASSERT_TRUE(tapFinger("content/btn_skin"));
  EXPECT_EQ(page->curShowTab, CurShowTab::Skin);
  ASSERT_TRUE(talkThrough());
  ASSERT_TRUE(tapFinger("content/btn_skill"));
  EXPECT_EQ(page->curShowTab, CurShowTab::Skill);
  ASSERT_TRUE(talkThrough());
  ASSERT_TRUE(tapFinger("content/btn_weapon"));
  EXPECT_EQ(page->curShowTab, CurShowTab::Weapon);
  ASSERT_TRUE(talkThrough());
  // The step is saved only at the very end. A player who leaves before that starts the hero part
  // again, which the next test covers.
  EXPECT_EQ(user().getGuideStep(), GuideStep::FirstEnterHeroLayer) << "not before the last step";
  ASSERT_TRUE(tapFinger("btn_right"));
  EXPECT_EQ(page->curShowHeroId, 2) << "the next hero";
  ASSERT_TRUE(talkThrough());

  // Seven texts from five boxes, so some box holds more than one. Comparing the whole list also
  // fixes their order.
  EXPECT_EQ(said, (std::vector<std::string>{Consts::guide_tip_hero, Consts::guide_tip_hero_level, Consts::guide_tip_hero_skin,
                                            Consts::guide_tip_hero_skills1, Consts::guide_tip_hero_skills2,
                                            Consts::guide_tip_hero_weapons, Consts::guide_tip_switchHero}));
  EXPECT_EQ(user().getGuideStep(), GuideStep::End);
  EXPECT_EQ(fh::KeyValueStore::shared().getInt("guideStep", 0), 4);
  world->runFor(0.5f);
  EXPECT_EQ(world->find("Canvas_High/GuideTalkLayer"), nullptr);
  EXPECT_EQ(world->find("Canvas_High/GuideFingerLayer"), nullptr);
}

TEST_F(HeroLayerTest, LeavingThePageMidwayKeepsTheStepSoThePartRunsAgain) {
  startMenu({{"guideStep", 3}});
  ASSERT_NE(openHero(), nullptr);
  world->runFor(0.5f);
  // The box hangs on Canvas_High and not in the page, so it outlives closePages and the pointer
  // can still be used below.
  auto* talk = world->findComponent<GuideTalkLayer>("Canvas_High/GuideTalkLayer");
  ASSERT_NE(talk, nullptr);
  closePages();  // the player leaves for the main tab while the talk box is open
  // Finishing the talk would normally bring up the hand on the skin button. With the page gone,
  // the tutorial has to stop without a hand and without advancing the step.
  for (int taps = 0; taps < 10 && !talk->isFinished; ++taps) talk->showTalk();
  world->runFor(0.5f);
  EXPECT_EQ(world->find("Canvas_High/GuideFingerLayer"), nullptr) << "nothing to point at";
  EXPECT_EQ(user().getGuideStep(), GuideStep::FirstEnterHeroLayer);

  ASSERT_NE(openHero(), nullptr);
  world->runFor(0.5f);
  EXPECT_NE(world->find("Canvas_High/GuideTalkLayer"), nullptr) << "the hero part starts over";
}

TEST_F(HeroLayerTest, AtAnyOtherGuideStepNoTutorialRuns) {
  // The values on either side of step 3: one before the hero part, and 4, with which the tutorial
  // has ended.
  for (int step : {2, 4}) {
    SCOPED_TRACE(step);
    TearDown();
    SetUp();
    startMenu({{"guideStep", step}});
    ASSERT_NE(openHero(), nullptr);
    // Twice the half second after which the other tests already find the talk box, so one that
    // opened a little late would still be noticed.
    world->runFor(1.0f);
    EXPECT_EQ(world->find("Canvas_High/GuideTalkLayer"), nullptr);
    EXPECT_EQ(world->find("Canvas_High/GuideFingerLayer"), nullptr);
    EXPECT_EQ(user().guideStep, step);
  }
}

}  // namespace
