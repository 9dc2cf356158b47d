// The settings popup on the shipped templates and tables, opened over the real main menu (and in a
// battle from the HUD): the sound, music and vibration switches, the graphics and frame-rate
// sliders, the language list and the language switch on every open screen, the rename and the
// gift codes, with the real reward popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/engine.h"
#include "engine/core/version.h"
#include "engine/render/RenderSettings.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/battle/GameUIScript.h"
#include "game/common/AudioScript.h"
#include "game/data/LocalDataUtil.h"
#include "game/platform/Platform_Android.h"
#include "tests/game/shell/StartSceneTest.h"

namespace {

// Drives the settings popup through its click handlers and template buttons, then checks the
// outcome in up to four places: the drawn objects, the UserData values, the key-value store and
// the audio, renderer or engine behind them. Tests first pass the splash with menuAfterSplash() or
// battleFromMenu(), then open the popup, and read widgets by scene path, most of them under this
// prefix. Several tests drop the UserData instance and initialise a new one to act out the next
// start of the program, which shows what was really stored.
constexpr const char* kSet = "Canvas_High/SetLayer/bg/";

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), which gives one per
// character in valid UTF-8: "字" is three bytes, of which the first alone counts.
size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
// Alpha of an unlit label, about 0.39; a lit one has 1.
constexpr float kDim = 100.0f / 255.0f;

class SetLayerTest : public shell_test::StartSceneTest {
protected:
  SetLayerTest() : StartSceneTest() {}

  AudioScript* audio() { return AudioScript::getInstance(); }
  // Effect players now playing the click.
  int clicksPlaying() {
    int n = 0;
    // A player may be empty or have no clip, so both are checked before the name is read.
    for (auto& p : audio()->m_soundPlayer)
      if (p && p->isPlaying() && p->clip() && p->clip()->name() == "Audios/click_main_tab") ++n;
    return n;
  }
  // A missing text gives -1, which no alpha check here expects, so a wrong path fails the
  // comparison instead of crashing the test.
  float alphaAt(const std::string& path) {
    fh::Text* t = world->findComponent<fh::Text>(path);
    return t ? t->color.a : -1.0f;
  }
  float scaleAt(const std::string& path) {
    fh::GameObject* o = world->find(path);
    return o ? o->transform().localScale().x : -1.0f;
  }
  // Knobs legitimately stand at negative positions such as -66, so the answer for a missing object
  // lies far outside their range.
  float xAt(const std::string& path) {
    fh::GameObject* o = world->find(path);
    return o ? o->transform().localPosition().x : -1000.0f;
  }
  // An on/off switch as drawn: the knob of its state shown, the other hidden, its label lit.
  void expectSwitch(const std::string& button, bool on) {
    // The labels run opposite to what one may expect: Text_2 is the "on" label and Text_1 the
    // "off" one. The two knob images are shown and hidden by scale, 1 or 0, so their active flag
    // would say nothing.
    const std::string b = kSet + button + "/";
    EXPECT_EQ(scaleAt(b + "Image_on"), on ? 1.0f : 0.0f) << button;
    EXPECT_EQ(scaleAt(b + "Image_off"), on ? 0.0f : 1.0f) << button;
    EXPECT_FLOAT_EQ(alphaAt(b + "Text_2"), on ? 1.0f : kDim) << button;
    EXPECT_FLOAT_EQ(alphaAt(b + "Text_1"), on ? kDim : 1.0f) << button;
  }
  fh::GameObject* rewardPopup() { return world->find("Canvas_High/RewardLayer"); }
  // The amounts the popup's slots show, "" for a slot that is not shown.
  std::vector<std::string> rewardSlots() {
    // The result has three entries whatever is shown, so a test can compare amounts by slot
    // position.
    std::vector<std::string> shown;
    for (int k = 1; k <= 3; ++k) {
      fh::GameObject* slot = world->find("Canvas_High/RewardLayer/bg/rewards/item_" + std::to_string(k));
      fh::Text* text = slot && slot->activeSelf() ? slot->getComponentInChildren<fh::Text>() : nullptr;
      shown.push_back(text ? text->text : "");
    }
    return shown;
  }
  // Counts the canvas's children by name, because a lookup by path returns a single object and
  // would hide a duplicate popup.
  int rewardPopups() {
    int n = 0;
    for (const auto& child : world->find("Canvas_High")->children()) n += child && child->name() == "RewardLayer";
    return n;
  }
  // A null field fails the test but returns from this helper alone; the calling test carries on
  // with its next line.
  void typeInto(fh::InputField* field, const std::string& text) {
    ASSERT_NE(field, nullptr);
    field->setText(text);
  }
};

// ---------------------------------------------------------------- sound, music, vibration

TEST_F(SetLayerTest, SoundGoesOffWithoutAClickAndComesBackWithOne) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  SetLayer* set = openSettings();
  ASSERT_NE(set, nullptr);
  expectSwitch("row_sound/btn_sound", true);

  // Clicks started while the popup opened may still be playing, so the players are stopped before
  // counting.
  audio()->stopSound();
  set->onClickSound();
  EXPECT_EQ(clicksPlaying(), 0) << "switched off in silence";
  EXPECT_FALSE(audio()->isOpenSound);
  EXPECT_FALSE(UserData::getInstance()->getIsOpenSound());
  // The fallback is 1, so reading 0 proves that the key was written.
  EXPECT_EQ(fh::KeyValueStore::shared().getInt("isOpenSound", 1), 0) << "stored at once";
  expectSwitch("row_sound/btn_sound", false);

  set->onClickVibrate();  // any other click stays silent too
  EXPECT_EQ(clicksPlaying(), 0);

  set->onClickSound();
  EXPECT_EQ(clicksPlaying(), 1) << "switched on, then the click";
  EXPECT_TRUE(audio()->isOpenSound);
  expectSwitch("row_sound/btn_sound", true);
}

TEST_F(SetLayerTest, MusicSwitchedOnInABattleStartsTheMenuMusicQuieter) {
  ASSERT_NE(battleFromMenu(), nullptr);
  ASSERT_FALSE(audio()->m_musicPlayer->isPlaying()) << "the battle stops the menu music";
  GameUIScript* hud = GameUIScript::s_instance.get();
  ASSERT_NE(hud, nullptr);
  hud->gameObject().findChild("top/btn_set")->getComponent<fh::Button>()->click();
  world->runFor(0.5f);
  SetLayer* set = SetLayer::s_instance.get();
  ASSERT_NE(set, nullptr) << "the HUD's settings button opens the popup";

  // The setting is still on although the battle has silenced the music, so the first click
  // switches it off and the second switches it on and starts the clip.
  set->onClickMusic();
  EXPECT_FALSE(UserData::getInstance()->getIsOpenMusic());
  EXPECT_FALSE(audio()->isOpenMusic);
  expectSwitch("row_music/btn_music", false);
  set->onClickMusic();
  EXPECT_TRUE(UserData::getInstance()->getIsOpenMusic());
  fh::AudioSource* music = audio()->m_musicPlayer.get();
  ASSERT_TRUE(music->isPlaying());
  EXPECT_EQ(music->clip()->name(), "Audios/bgm/main_bgm");
  EXPECT_TRUE(music->loop());
  EXPECT_FLOAT_EQ(audio()->getMusicVolume(), 0.3f);
  expectSwitch("row_music/btn_music", true);

  set->onClickMusic();
  EXPECT_FALSE(music->isPlaying()) << "switched off, the music stops";
}

TEST_F(SetLayerTest, VibrationOffMeansNoPulse) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  auto* bridge = dynamic_cast<Platform_Android*>(PlatformUtil::getInstance());
  ASSERT_NE(bridge, nullptr);
  int pulses = 0;
  // This test sets no activity and counts pulses through callRumble. The hook refers to a local
  // counter, so it must not be called once the test body has ended.
  bridge->callRumble = [&pulses](int) {
    ++pulses;
    return true;
  };
  SetLayer* set = openSettings();
  set->onClickVibrate();
  expectSwitch("row_vibrate/btn_vribrate", false);
  EXPECT_FALSE(UserData::getInstance()->getIsOpenVibrate());
  bridge->vibrate();
  EXPECT_EQ(pulses, 0);

  set->onClickVibrate();
  expectSwitch("row_vibrate/btn_vribrate", true);
  bridge->vibrate();
  EXPECT_EQ(pulses, 1);
}

// ---------------------------------------------------------------- graphics and frame rate

TEST_F(SetLayerTest, OpeningDrawsTheStoredGraphicsLevelAndPlaysTheClickTwice) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  ASSERT_EQ(UserData::getInstance()->getGraphicLevel(), 2) << "the default";
  audio()->stopSound();
  // The popup is shown directly and the world moved two steps, so the clicks are counted right
  // after opening instead of after the half second that openSettings() runs.
  LayerManager::showLayer(LayerManager::Layer::SetLayer, true, false);
  world->step(2);
  EXPECT_EQ(clicksPlaying(), 2) << "graphics and frame rate re-applied";
  const std::string g = std::string(kSet) + "row_graphic/btn_graphicLevel/";
  // Level 2 is the middle of three, so the knob stands at 0 and the second label is lit.
  EXPECT_EQ(xAt(g + "Image_on"), 0.0f);
  EXPECT_FLOAT_EQ(alphaAt(g + "Text_2"), 1.0f);
  EXPECT_FLOAT_EQ(alphaAt(g + "Text_1"), kDim);
  EXPECT_FLOAT_EQ(alphaAt(g + "Text_3"), kDim);
}

TEST_F(SetLayerTest, GraphicsLevelsMoveTheKnobApplyTheQualityAndAreStored) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  SetLayer* set = openSettings();
  const std::string g = std::string(kSet) + "row_graphic/btn_graphicLevel/";
  struct Case {
    int level;
    float knobX;    // where the knob stands afterwards
    int lit;        // the lit label afterwards
    int quality;    // the renderer's quality index afterwards
  };
  // 0 and 4 are stored, but neither the switch nor the renderer changes.
  for (const Case& c : {Case{1, -66, 1, 0}, Case{3, 66, 3, 2}, Case{0, 66, 3, 2}, Case{2, 0, 2, 1}, Case{4, 0, 2, 1}}) {
    // The cases share one popup and build on each other, so their order matters. Levels 1 to 3
    // give a quality one lower. Level 0 follows 3 and keeps its knob at 66 and quality 2; level 4
    // follows 2 and keeps 0 and quality 1.
    set->onClickGraphicLevel(c.level);
    EXPECT_EQ(xAt(g + "Image_on"), c.knobX) << "level " << c.level;
    for (int i = 1; i <= 3; ++i)
      EXPECT_FLOAT_EQ(alphaAt(g + "Text_" + std::to_string(i)), i == c.lit ? 1.0f : kDim) << "level " << c.level;
    EXPECT_EQ(fh::RenderSettings::current().qualityLevel(), c.quality) << "level " << c.level;
    // With -1 as the fallback, a stored level 0 can be told from a missing key.
    EXPECT_EQ(fh::KeyValueStore::shared().getInt("graphicLevel", -1), c.level);
  }
  // The level buttons of the template pass 1, 2, 3.
  world->find(g + "Text_1")->getComponent<fh::Button>()->click();
  EXPECT_EQ(UserData::getInstance()->getGraphicLevel(), 1);
}

TEST_F(SetLayerTest, FrameRateLevelsGiveThirtyAndSixtyAtOnce) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  SetLayer* set = openSettings();
  const std::string f = std::string(kSet) + "row_fps/btn_fpsLevel/";
  EXPECT_EQ(xAt(f + "Image_on"), 50.0f) << "60 a second is the default";
  struct Case {
    int level;
    int fps;
    float knobX;
    int lit;
  };
  // Level 3 comes right after level 1 and expects the same picture: 30 frames, knob at -50, first
  // label lit. The stored value is nevertheless 3.
  for (const Case& c : {Case{1, 30, -50, 1}, Case{2, 60, 50, 2}, Case{1, 30, -50, 1}, Case{3, 30, -50, 1}}) {
    set->onClickFpsLevel(c.level);
    EXPECT_EQ(world->engine().targetFrameRate(), c.fps) << "level " << c.level;
    EXPECT_EQ(xAt(f + "Image_on"), c.knobX) << "level " << c.level;
    EXPECT_FLOAT_EQ(alphaAt(f + "Text_1"), c.lit == 1 ? 1.0f : kDim);
    EXPECT_FLOAT_EQ(alphaAt(f + "Text_2"), c.lit == 2 ? 1.0f : kDim);
    EXPECT_EQ(UserData::getInstance()->getFpsLevel(), c.level) << "stored, whatever the level";
  }
  // The loop ended with 3 stored; this click through the template's button stores 1 again for the
  // restart below.
  world->find(f + "Text_1")->getComponent<fh::Button>()->click();
  // The next start applies the stored level: 1 gives 30.
  world->engine().setTargetFrameRate(60);
  // The engine has just been put back to 60, so a 30 after init() can come only from the stored
  // level.
  UserData::resetInstance();
  UserData::getInstance()->init();
  EXPECT_EQ(world->engine().targetFrameRate(), 30);
}

// ---------------------------------------------------------------- language

TEST_F(SetLayerTest, ChoosingTheCurrentLanguageAgainOnlyHidesTheList) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  SetLayer* set = openSettings();
  const std::string list = std::string(kSet) + "language_list";
  EXPECT_EQ(scaleAt(list), 0.0f) << "hidden at first";
  EXPECT_EQ(world->find(list + "/language_list_content")->childCount(), 2u) << "one entry per language row";
  EXPECT_EQ(textAt(list + "/language_list_content/item_2/Text"), "English");
  set->onClickLanguage();
  EXPECT_EQ(scaleAt(list), 1.0f);

  // Taken before the click, so that an unchanged number afterwards shows that choosing the
  // language already in use announced no switch.
  const auto version = LanguageManager::version();
  world->find(list + "/language_list_content/item_1")->getComponent<fh::Button>()->click();
  EXPECT_EQ(scaleAt(list), 0.0f);
  EXPECT_EQ(LanguageManager::version(), version) << "no refresh";
  // The language in use is a default that was not stored, so a key found here would have been
  // written by the click.
  EXPECT_FALSE(fh::KeyValueStore::shared().hasKey("language")) << "nothing stored";
  EXPECT_EQ(textAt(std::string(kSet) + "row_language/btn_language/text_curLanguage"), "简体中文");
  EXPECT_EQ(textAt("Canvas_High/MainLayer/btn_startGame/Text"), "开始游戏");

  // The list is hidden at this point: the first click opens it and the second hides it again.
  set->onClickLanguage();
  set->onClickLanguage();
  EXPECT_EQ(scaleAt(list), 0.0f) << "the button toggles the list";
}

TEST_F(SetLayerTest, ChoosingEnglishRelabelsTheOpenMenuAndPopupAndNewScreens) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  // Opened before the popup, so that a second screen besides the menu is already standing when the
  // language changes.
  LayerManager::showLayer(LayerManager::Layer::ChoiceMapLayer, true, false);
  SetLayer* set = openSettings();
  // Read before the switch as well, because this text joins a translated label with the program's
  // version; later the label must change and the version stay.
  EXPECT_EQ(textAt(std::string(kSet) + "text_version"), std::string("版本号：") + fh::applicationVersion());

  set->onClickLanguage();
  world->find(std::string(kSet) + "language_list/language_list_content/item_2")->getComponent<fh::Button>()->click();
  EXPECT_EQ(UserData::getInstance()->getLanguage(), 2);
  EXPECT_EQ(fh::KeyValueStore::shared().getInt("language", 0), 2);
  // At once, without reopening anything: fixed labels, and texts the screens fill in code.
  struct Shown {
    std::string path, text;
  };
  for (const Shown& s : std::vector<Shown>{
           {"Canvas_High/MainLayer/btn_startGame/Text", "Start"},
           {"Canvas_High/MainLayer/bottom/bottomTabs/btn_hero/Text", "Heroes"},
           {"Canvas_High/MainLayer/top/btn_map/Text", "Maps"},
           {"Canvas_High/ChoiceMapLayer/bg/btn_map1/TextName", "Misty Caverns"},
           {std::string(kSet) + "title/Text", "Settings"},
           {std::string(kSet) + "row_music/btn_music/Text_2", "On"},
           {std::string(kSet) + "row_language/btn_language/text_curLanguage", "English"},
           {std::string(kSet) + "text_version", std::string("Version: ") + fh::applicationVersion()}})
    EXPECT_EQ(textAt(s.path), s.text) << s.path;

  // A screen opened afterwards starts in English.
  LayerManager::showLayer(LayerManager::Layer::ChoiceModeLayer, true, false);
  // The new layer gets two steps before its title is read.
  world->step(2);
  EXPECT_EQ(textAt("Canvas_High/ChoiceModeLayer/bg/title/Text"), "Choose a Mode");
  // And the next start too.
  UserData::resetInstance();
  // A new UserData instance takes the language from the store, where the click above left 2.
  UserData::getInstance()->init();
  EXPECT_EQ(LanguageManager::getValueByKey("start_game"), "Start");
}

TEST_F(SetLayerTest, InABattleTheHudAndItsScreensFollowTheSwitch) {
  ASSERT_NE(battleFromMenu(), nullptr);
  ASSERT_TRUE(GameUIScript::s_instance);
  EXPECT_EQ(textAt("Canvas/GameUILayer/top/mapName"), "迷雾洞窟");
  // The second argument chooses the canvas: with false the pause screen stands under "Canvas",
  // while the popup, opened with true, goes under "Canvas_High".
  LayerManager::showLayer(LayerManager::Layer::GamePauseLayer, false, false);
  SetLayer* set = openSettings();
  EXPECT_EQ(textAt("Canvas/GamePauseLayer/bg/title/Text"), "暂停");

  // Calls the handler with the language's number, 2 for English, without opening the list first.
  set->onClickLanguageItem(2);
  EXPECT_EQ(textAt("Canvas/GameUILayer/top/mapName"), "Misty Caverns");
  EXPECT_EQ(textAt("Canvas/GamePauseLayer/bg/title/Text"), "Paused");
  EXPECT_EQ(textAt("Canvas/GamePauseLayer/bg/btn_close/Text"), "Resume");
  // Switching back shows that the same open screens can be refilled repeatedly, without being
  // closed in between.
  set->onClickLanguageItem(1);
  EXPECT_EQ(textAt("Canvas/GameUILayer/top/mapName"), "迷雾洞窟");
  EXPECT_EQ(textAt("Canvas/GamePauseLayer/bg/btn_close/Text"), "继续");
}

// ---------------------------------------------------------------- rename

TEST_F(SetLayerTest, AnEmptyNameIsRefusedAndATypedOneStoredAndShown) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  SetLayer* set = openSettings();
  const std::string before = UserData::getInstance()->getName();
  // Nothing has been typed into the field yet, so this click submits an empty name.
  set->onClickChangeName();
  EXPECT_EQ(lastToast(), "请输入名字");
  EXPECT_EQ(UserData::getInstance()->getName(), before);

  typeInto(set->text_name.get(), "勇者 Ada");
  set->onClickChangeName();
  EXPECT_EQ(lastToast(), "修改成功");
  // The new name must reach the user data, the store and the already open top bar, the last
  // without the menu being reopened.
  EXPECT_EQ(UserData::getInstance()->getName(), "勇者 Ada");
  EXPECT_EQ(fh::KeyValueStore::shared().getString("name", ""), "勇者 Ada");
  EXPECT_EQ(textAt("Canvas_High/MainLayer/top/btn_exp/text_name"), "勇者 Ada") << "the top bar at once";
}

TEST_F(SetLayerTest, ANameOfAnyLengthAndAnyCharactersIsStoredAndShownAsTyped) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  SetLayer* set = openSettings();
  // Mixes quotes, format specifiers, braces, markup, a query fragment and a four-byte character,
  // each of which would come back changed if some layer interpreted the name instead of carrying
  // it.
  std::string name = "O'Brien \"the\" 100% %s%n%d {0} <color=red>x</color> '); DROP TABLE prefs; -- 🐉";
  while (codePoints(name) < 200) name += "字";
  // The padding adds one code point a turn and so stops at exactly 200. Each one takes three
  // bytes, so the name is far longer in bytes, and a limit counted in bytes would show up as a cut
  // name.
  ASSERT_EQ(codePoints(name), 200u);
  typeInto(set->text_name.get(), name);
  set->onClickChangeName();
  EXPECT_EQ(UserData::getInstance()->getName(), name);
  EXPECT_EQ(textAt("Canvas_High/MainLayer/top/btn_exp/text_name"), name);
  EXPECT_FALSE(world->find("Canvas_High/MainLayer/top/btn_exp/text_name")->getComponent<fh::Text>()->richText)
      << "markup in a name is shown, not obeyed";

  // Read back from the store by a new start: unchanged, and the store still holds the rest.
  UserData::getInstance()->changeMaterial(MaterialType::Gold, 7);
  // The shared store is dropped before UserData, so that the new instance reads its values from a
  // store opened afresh.
  fh::KeyValueStore::resetShared();
  UserData::resetInstance();
  UserData::getInstance()->init();
  EXPECT_EQ(UserData::getInstance()->getName(), name);
  EXPECT_EQ(UserData::getInstance()->getMaterial(MaterialType::Gold), 7);
}

// ---------------------------------------------------------------- gift codes

TEST_F(SetLayerTest, AGiftCodeIsRedeemedOncePerDeviceWithItsRewardAndPopup) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  SetLayer* set = openSettings();
  UserData* user = UserData::getInstance();
  // The store key is written before the reward is granted.
  std::vector<int> markedAtGrant;
  // The handler notes the store key at the moment a material changes, which makes the order of
  // marking and granting visible. It refers to a local vector; the fixture's resetAll() removes it
  // after the test.
  UserData::setMaterialChangedHandler(
      [&markedAtGrant] { markedAtGrant.push_back(fh::KeyValueStore::shared().getInt("GiftKey_FOURHEROES", 0)); });

  // Each pair in the reward is a material number and an amount: 1 is gold, 2 diamonds and 10
  // talent points, as the checks below read them.
  typeInto(set->text_giftKey.get(), "FOURHEROES");  // 1:1000;2:50;10:3
  set->onClickGiftKey();
  EXPECT_EQ(user->getMaterial(MaterialType::Gold), 1000);
  EXPECT_EQ(user->getMaterial(MaterialType::Diamond), 50);
  EXPECT_EQ(user->getMaterial(MaterialType::Talent), 3);
  // Three materials mean three notes, and each must already read 1. A 0 would mean that a reward
  // was granted before the code was marked as used.
  EXPECT_EQ(markedAtGrant, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(fh::KeyValueStore::shared().getInt("GiftKey_FOURHEROES", 0), 1);
  ASSERT_NE(rewardPopup(), nullptr) << "the reward popup on the high canvas";
  EXPECT_EQ(rewardSlots(), (std::vector<std::string>{"x1000", "x50", "x3"}));

  // Nothing is typed in between: the field keeps the code after it is redeemed, so this click
  // submits it again.
  set->onClickGiftKey();
  EXPECT_EQ(lastToast(), "已领过该礼包码");
  EXPECT_EQ(user->getMaterial(MaterialType::Gold), 1000) << "nothing granted twice";
  EXPECT_EQ(rewardPopups(), 1) << "no second popup";

  // Once per device: a new start still knows it.
  UserData::resetInstance();
  // From here on the pointer taken at the top refers to a dropped instance and must not be used.
  UserData::getInstance()->init();
  set->onClickGiftKey();
  EXPECT_EQ(lastToast(), "已领过该礼包码");
}

TEST_F(SetLayerTest, AGiftCodeIsUsedExactlyAsTyped) {
  ASSERT_NE(menuAfterSplash(), nullptr);
  SetLayer* set = openSettings();
  struct Case {
    std::string code, toast;
  };
  // An empty field has its own message; the other codes get the one for an unknown code, since
  // neither spaces nor letter case are adjusted before the lookup.
  for (const Case& c : std::vector<Case>{{"", "请输入礼包码"},
                                         {"NOSUCHCODE", "该礼包码不存在"},
                                         {" FOURHEROES", "该礼包码不存在"},  // a leading space makes another code
                                         {"FOURHEROES ", "该礼包码不存在"},
                                         {"fourheroes", "该礼包码不存在"},
                                         {"' OR '1'='1", "该礼包码不存在"},
                                         {"%s%n%x", "该礼包码不存在"},
                                         {"../../prefs", "该礼包码不存在"}}) {
    typeInto(set->text_giftKey.get(), c.code);
    set->onClickGiftKey();
    EXPECT_EQ(lastToast(), c.toast) << "'" << c.code << "'";
    EXPECT_EQ(rewardPopups(), 0) << "'" << c.code << "'";
    // A refused code must leave no mark, otherwise the store would fill with keys made from
    // whatever was typed.
    EXPECT_FALSE(fh::KeyValueStore::shared().hasKey("GiftKey_" + c.code)) << "'" << c.code << "'";
  }
  EXPECT_EQ(UserData::getInstance()->getMaterial(MaterialType::Gold), 0);

  // The real code still works afterwards.
  typeInto(set->text_giftKey.get(), "HEROSTART");
  // Grants 500 gold on top of the 0 checked above, so the total also shows that the refused codes
  // added nothing.
  set->onClickGiftKey();
  EXPECT_EQ(UserData::getInstance()->getMaterial(MaterialType::Gold), 500);
  EXPECT_EQ(rewardPopups(), 1);
}

// ---------------------------------------------------------------- closing

TEST_F(SetLayerTest, ClosingShrinksThePopupAwayAndGivesTheHeroSpinBack) {
  MainLayer* menu = menuAfterSplash();
  ASSERT_NE(menu, nullptr);
  menu->onClickSet();
  EXPECT_FALSE(menu->canRotateHeroArea);
  world->runFor(0.5f);
  ASSERT_TRUE(SetLayer::s_instance);
  // The second click comes while the popup is open and must not add another, which the count of
  // children below checks.
  menu->onClickSet();
  world->step();
  int popups = 0;
  for (const auto& child : world->find("Canvas_High")->children()) popups += child && child->name() == "SetLayer";
  EXPECT_EQ(popups, 1) << "the menu opens one popup only";

  world->find(std::string(kSet) + "btn_close")->getComponent<fh::Button>()->click();
  // The hero can be turned again as soon as the button is clicked, before the shrinking has ended.
  EXPECT_TRUE(menu->canRotateHeroArea);
  world->runFor(0.2f);
  EXPECT_TRUE(SetLayer::s_instance) << "still shrinking";
  // Together 0.5 s after the click. The popup was still there at 0.2 s, so its removal falls
  // between the two checks, and a slower shrink would need a longer wait here.
  world->runFor(0.3f);
  EXPECT_FALSE(SetLayer::s_instance);
  EXPECT_EQ(world->find("Canvas_High/SetLayer"), nullptr);
}

}  // namespace
