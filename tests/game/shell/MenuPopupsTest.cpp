// The menu's popups and the rank page on their shipped templates: the mode choice (its slide, the
// stage mode that starts a battle, the endless modes that are not open, a double close), the map
// choice (its grow-in, tint, progress texts, the locked maps, a choice), the settings stand-in, the
// rank page's rows, and a layer whose template is missing.
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/battle/HeroScript.h"
#include "game/data/MapEntity.h"
#include "game/shell/LoadingLayer.h"
#include "tests/game/shell/MenuTestSupport.h"

namespace {

using menu_test::MenuTest;

// ---- mode choice -------------------------------------------------------------------------------

TEST_F(MenuTest, TheModeChoiceSlidesUpFromBelowItsPanel) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  menu->onClickStartGame();
  ChoiceModeLayer* mode = ChoiceModeLayer::s_instance.get();
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->gameObject().parent(), Global::s_instance->canvas_high.get());
  ASSERT_TRUE(mode->bg);
  // The resting height is read before the first step, while the panel has not been moved yet. Read
  // after the step it would be a point of the slide, and both position checks below would lose
  // their reference.
  const float home = mode->bg->transform().localPosition().y;
  world->step();
  EXPECT_FLOAT_EQ(mode->moveY, mode->bg->getComponent<fh::RectTransform>()->height() + 100.0f);
  // Only 80% of the move is asked for, because the first frame may already have covered part of
  // the way. With a move of 1000 the panel must still be more than 800 under its resting place.
  EXPECT_LT(mode->bg->transform().localPosition().y, home - mode->moveY * 0.8f) << "starts below";
  world->runFor(mode->aniTime);
  EXPECT_NEAR(mode->bg->transform().localPosition().y, home, 1e-3f);
  EXPECT_NE(mode->bg->findChild("btn_guanqia"), nullptr);
}

TEST_F(MenuTest, TheStageModeStartsABattleAndRemovesTheMenu) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  // The stored hero and the one shown next differ, so the heroId check further down passes only if
  // the battle takes hero 4, the one the menu shows.
  stored("curUseHeroId", 1);
  menu->showHero(4);
  menu->onClickStartGame();
  world->step();
  ChoiceModeLayer* mode = ChoiceModeLayer::s_instance.get();
  mode->onClickGuanQia();
  mode->onClickGuanQia();  // the tutorial's finger and a tap in the same frame start one battle
  world->step();
  // The battle worlds are counted among the scene's top objects, because s_instance can name only
  // one of them and would hide a second copy made by the double click.
  int worlds = 0;
  for (const auto& top : world->scene().root().children()) worlds += top->getComponent<GameScript>() ? 1 : 0;
  EXPECT_EQ(worlds, 1);
  EXPECT_FALSE(ChoiceModeLayer::s_instance);
  EXPECT_FALSE(MainLayer::s_instance);
  GameScript* game = GameScript::s_instance.get();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->gameObject().parent(), nullptr) << "the battle world is copied into the scene";
  ASSERT_TRUE(game->myHeroScript);
  EXPECT_EQ(game->myHeroScript->heroId, 4) << "the current hero";
  EXPECT_EQ(game->gameMode, GameMode::Single);
  EXPECT_EQ(shownOn<GameUIScript>(Global::s_instance->canvas.get()), 1);
  EXPECT_EQ(shownOn<LoadingLayer>(Global::s_instance->canvas_high.get()), 1);
  world->step();
  EXPECT_FALSE(find("mainWorld")->activeSelf()) << "the battle switches the menu world off";
  world->runFor(2.05f);
  EXPECT_TRUE(game->isStart) << "the cover starts the battle";
}

TEST_F(MenuTest, TheEndlessModesAreNotOpenAndTheChoiceStays) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  menu->onClickStartGame();
  world->step();
  // Both handlers go through the same checks on one popup. It is not reopened between the passes,
  // so the second pass also relies on the first having left it up.
  for (void (ChoiceModeLayer::*mode)() : {&ChoiceModeLayer::onClickWuJinSingle, &ChoiceModeLayer::onClickWuJinDouble}) {
    world->log().clear();
    // The flag is forced off first, so finding it on again below shows that the refused choice
    // gave the spin back and not that it was on all along.
    menu->canRotateHeroArea = false;
    (ChoiceModeLayer::s_instance.get()->*mode)();
    world->step();
    EXPECT_EQ(world->find("Canvas_High/Toast/Text") ? textOf(world->find("Canvas_High/Toast/Text")) : "", "暂未开放");
    EXPECT_TRUE(ChoiceModeLayer::s_instance);
    EXPECT_TRUE(menu->canRotateHeroArea);
    EXPECT_FALSE(GameScript::s_instance);
    // Without this wait the second pass could find the first mode's toast under the same path and
    // accept it as its own.
    world->runFor(1.1f);  // the toast floats away
  }
}

TEST_F(MenuTest, ClosingTheModeChoiceTwiceClosesItOnce) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  menu->onClickStartGame();
  world->runFor(0.4f);
  ChoiceModeLayer* mode = ChoiceModeLayer::s_instance.get();
  // The reference turns false once the object is destroyed, which is how the end of the slide is
  // seen below. A plain pointer would dangle there.
  fh::Ref<fh::GameObject> popup = mode->gameObject().ref();
  const float home = mode->bg->transform().localPosition().y;
  mode->onClickClose();
  EXPECT_FALSE(mode->gameObject().getComponent<fh::Button>()->interactable) << "the backdrop goes dead";
  world->runFor(0.1f);
  // The second close comes 0.1 s into the slide. Counted from the first one, the popup must still
  // exist at 0.25 s and be gone by 0.35 s. If the second call started the slide again, it would
  // end 0.1 s later and miss that limit.
  mode->onClickClose();
  world->runFor(0.15f);
  EXPECT_TRUE(popup) << "still sliding out";
  world->runFor(0.1f);
  EXPECT_FALSE(popup);
  EXPECT_EQ(shownOn<ChoiceModeLayer>(Global::s_instance->canvas_high.get()), 0);
  EXPECT_FALSE(logged("exception"));
  (void)home;
  // The start button opens a fresh one.
  menu->onClickStartGame();
  world->step();
  EXPECT_EQ(shownOn<ChoiceModeLayer>(Global::s_instance->canvas_high.get()), 1);
}

// ---- map choice --------------------------------------------------------------------------------

TEST_F(MenuTest, TheMapChoiceGrowsInTintsTheCurrentMapAndShowsProgress) {
  // Both values go into the store before the menu is built, since the start-up reads them. The 3
  // stored for map 2 is the left half of the "3/10" expected below.
  stored("curMapId", 2);
  stored("mapId2", 3);
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  // The table entry is changed before the popup opens, so that its text is made from the new
  // total. Ten differs from the 16 of the other maps checked here, which shows that each map's own
  // total is used.
  MapEntity::getInstance()->getDataById(2)->allLevel = 10;  // a theme of ten levels
  menu->onClickMap();
  world->step();
  fh::GameObject* layer = find("Canvas_High/ChoiceMapLayer");
  ASSERT_NE(layer, nullptr);
  fh::GameObject* bg = layer->findChild("bg");
  EXPECT_LT(bg->transform().localScale().x, 0.1f) << "grows from nothing";
  world->runFor(0.3f);
  EXPECT_NEAR(bg->transform().localScale().x, 1.0f, 1e-3f);
  EXPECT_NEAR(bg->transform().localPosition().x, 307.0f, 1e-3f);
  EXPECT_NEAR(bg->transform().localPosition().y, 373.0f, 1e-3f);

  // The tint is given as 8-bit channels over 255: 253, 239 and 178 come to about 0.992, 0.937 and
  // 0.698.
  const fh::Color tint = layer->findChild("bg/btn_map2")->getComponent<fh::Image>()->color;
  EXPECT_NEAR(tint.r, 253 / 255.0f, 1e-3f);
  EXPECT_NEAR(tint.g, 239 / 255.0f, 1e-3f);
  EXPECT_NEAR(tint.b, 178 / 255.0f, 1e-3f);
  // The other maps, open or locked, must stay pure white. That is map 1 as well as 3 to 5, so the
  // tint marks the current map and not the open ones.
  for (int id : {1, 3, 4, 5}) {
    const fh::Color c = layer->findChild("bg/btn_map" + std::to_string(id))->getComponent<fh::Image>()->color;
    EXPECT_TRUE(c.r == 1 && c.g == 1 && c.b == 1) << "map " << id;
  }
  EXPECT_EQ(textOf(layer->findChild("bg/btn_map2/TextN")), "3/10");
  EXPECT_EQ(textOf(layer->findChild("bg/btn_map1/TextN")), "0/16");
  EXPECT_EQ(textOf(layer->findChild("bg/btn_map1/TextName")), "迷雾洞窟");
  EXPECT_EQ(textOf(layer->findChild("bg/btn_map5/TextName")), "深渊王座") << "locked maps still show name and progress";
  EXPECT_EQ(textOf(layer->findChild("bg/btn_map5/TextN")), "0/16");
}

TEST_F(MenuTest, LockedMapsDoNotReactAndAnOpenOneBecomesTheCurrentMap) {
  // Map 2 is made current because a fresh store starts on map 1, and tapping map 1 at the end
  // would then change nothing.
  stored("curMapId", 2);
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  menu->onClickMap();
  world->runFor(0.4f);
  fh::GameObject* layer = find("Canvas_High/ChoiceMapLayer");
  ASSERT_NE(layer, nullptr);
  for (int id : {3, 4, 5}) {
    fh::GameObject* button = layer->findChild("bg/btn_map" + std::to_string(id));
    // The tap goes through the pointer path instead of calling the handler, so it also covers
    // whether the button takes input at all. tapAt steps three frames, enough for a wrong reaction
    // to show.
    tapAt(button->getComponent<fh::RectTransform>()->canvasCentre());
    EXPECT_TRUE(ChoiceMapLayer::s_instance) << "map " << id;
    EXPECT_EQ(UserData::getInstance()->getCurMapId(), 2) << "map " << id;
  }
  EXPECT_FALSE(menu->canRotateHeroArea);
  fh::GameObject* first = layer->findChild("bg/btn_map1");
  tapAt(first->getComponent<fh::RectTransform>()->canvasCentre());
  EXPECT_FALSE(ChoiceMapLayer::s_instance) << "closed at once";
  EXPECT_EQ(UserData::getInstance()->getCurMapId(), 1);
  EXPECT_TRUE(menu->isChangeMaping);
  EXPECT_FALSE(menu->canRotateHeroArea) << "choosing a map leaves the spin off";
  // The strip stands at 12 - 12 * k for map k, so this change takes it from -12 to 0. The run has
  // to outlast the whole change before the end position can be checked.
  world->runFor(3.7f);
  EXPECT_NEAR(stageStrip()->transform().localPosition().x, 0.0f, 1e-3f) << "back from map 2 to map 1";
}

TEST_F(MenuTest, TheMapChoiceClosedWithoutChoosingShrinksBackAndFreesTheSpin) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  menu->onClickMap();
  world->runFor(0.4f);
  ChoiceMapLayer* map = ChoiceMapLayer::s_instance.get();
  fh::Ref<fh::GameObject> popup = map->gameObject().ref();
  fh::GameObject* bg = map->gameObject().findChild("bg");
  // Both closes fall in the same frame, before the shrinking has moved at all. The spin must be
  // free straight after them, while the popup itself lives on until its animation ends.
  map->onClickClose();
  map->onClickClose();
  EXPECT_TRUE(menu->canRotateHeroArea);
  world->runFor(0.25f);
  EXPECT_TRUE(popup);
  // On its way out the panel rises above its resting height of 373 while it shrinks.
  EXPECT_GT(bg->transform().localPosition().y, 373.0f);
  world->runFor(0.1f);
  EXPECT_FALSE(popup);
  EXPECT_EQ(UserData::getInstance()->getCurMapId(), 1);
}

// ---- settings stand-in and rank page -----------------------------------------------------------

TEST_F(MenuTest, TheSettingsPopupOpensOnceAndItsCloseGivesTheSpinBack) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  // No step runs between the two clicks, so the second comes before the popup has had its first
  // frame. shownOn leaves out layers that are about to be destroyed, so one live popup is what
  // counts.
  menu->onClickSet();
  menu->onClickSet();
  world->step();
  EXPECT_EQ(shownOn<SetLayer>(Global::s_instance->canvas_high.get()), 1);
  EXPECT_FALSE(menu->canRotateHeroArea);
  world->runFor(0.4f);
  EXPECT_NEAR(SetLayer::s_instance->gameObject().findChild("bg")->transform().localScale().x, 1.0f, 1e-3f);
  SetLayer::s_instance->onClickClose();
  world->runFor(0.45f);
  EXPECT_FALSE(SetLayer::s_instance);
  EXPECT_TRUE(menu->canRotateHeroArea);
}

TEST_F(MenuTest, TheRankPageListsTheSameTenRowsEachTimeItOpens) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  // The second visit catches rows that pile up or change when the page is opened again.
  for (int visit = 0; visit < 2; ++visit) {
    menu->onClickRank();
    world->step();
    RankLayer* rank = RankLayer::s_instance.get();
    ASSERT_NE(rank, nullptr) << "visit " << visit;
    EXPECT_EQ(rank->gameObject().parent(), Global::s_instance->canvas.get());
    EXPECT_LT(rank->gameObject().transform().localPosition().y, -1400.0f) << "slides up from below the screen";
    fh::GameObject* list = rank->listContent.get();
    ASSERT_EQ(list->childCount(), 10u) << "visit " << visit;
    // Rows are numbered from 1 but children from 0. The stage text counts down as the rank goes
    // up: row 1 shows 101 - 1 = 100 and row 10 shows 91.
    for (int k = 1; k <= 10; ++k) {
      fh::GameObject* row = list->child(static_cast<size_t>(k - 1));
      EXPECT_EQ(textOf(row->findChild("mingci")), std::to_string(k));
      EXPECT_EQ(textOf(row->findChild("name")), "Name" + std::to_string(k));
      EXPECT_EQ(textOf(row->findChild("guanqia")), "关卡" + std::to_string(101 - k));
    }
    EXPECT_FALSE(rank->demo_item->activeSelf()) << "the row template stays hidden";
    world->runFor(0.5f);
    EXPECT_NEAR(rank->gameObject().transform().localPosition().y, 0.0f, 1e-3f);
    menu->onClickMain();
    // The page must be gone before the next pass, otherwise the second visit would look at the old
    // page and not at a newly built one.
    world->runFor(0.6f);
    EXPECT_FALSE(RankLayer::s_instance);
  }
}

// ---- a missing template ------------------------------------------------------------------------

TEST_F(MenuTest, ALayerWithoutATemplateIsNamedOnceAndNothingIsShown) {
  MainLayer* menu = buildEnteredMenu();
  ASSERT_NE(menu, nullptr);
  fh::GameObject* high = Global::s_instance->canvas_high.get();
  const size_t before = high->childCount();
  // Start-up messages are dropped here, so the count of one below belongs to this call alone.
  world->log().clear();
  EXPECT_EQ(LayerManager::showLayer(LayerManager::Layer::ChangeNameLayer, true, false), nullptr);
  EXPECT_EQ(high->childCount(), before);
  EXPECT_EQ(world->log().count("Prefabs/Layers/ChangeNameLayer"), 1u);
  // A few frames are run on to see that the failed call leaves nothing behind that upsets the menu
  // later.
  world->step(3);
  EXPECT_TRUE(MainLayer::s_instance) << "the caller goes on";
}

}  // namespace
