/*
 * Draws the settings popup from the player profile and writes each choice back to it. start paints
 * every control, builds the language list and registers for language changes; after that the
 * button handlers do the work. A handler stores its value in the profile, passes it on to the
 * audio, renderer, engine or language system, and redraws its own control from the result.
 * Template parts, the audio object and the menu are looked up at each use and may be absent, in
 * which case that step is skipped while the value is still stored.
 */
#include "game/shell/SetLayer.h"

#include "engine/core/engine.h"
#include "engine/core/prefab.h"
#include "engine/core/version.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/GiftKeyEntity.h"
#include "game/data/LanguageListEntity.h"
#include "game/data/LanguageManager.h"
#include "game/data/LocalDataUtil.h"
#include "game/data/UserData.h"
#include "game/progression/RewardLayer.h"
#include "game/shell/LayerManager.h"
#include "game/shell/MainLayer.h"
#include "game/shell/QualityManager.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(SetLayer)

namespace {

constexpr const char* kMenuMusic = "Audios/bgm/main_bgm";
// The menu starts the same music at 0.7; switched back on here it comes in quieter.
constexpr float kMusicOnVolume = 0.3f;

// A label lit (alpha 1) or dimmed (alpha 100/255), white in both cases.
void setLit(fh::GameObject* label, bool lit) {
  fh::Text* text = label ? label->getComponent<fh::Text>() : nullptr;
  if (text) text->setColor({1, 1, 1, lit ? 1.0f : SetLayer::kDimAlpha});
}

void setKnobX(fh::GameObject* knob, float x) {
  if (knob) knob->transform().setLocalPosition({x, 0, 0});
}

void drawOnOff(fh::GameObject* button, bool on) {
  if (!button) return;
  CommonUtil::setShown(button->findChild("Image_on"), on);
  CommonUtil::setShown(button->findChild("Image_off"), !on);
  setLit(button->findChild("Text_2"), on);
  setLit(button->findChild("Text_1"), !on);
}

}  // namespace

void SetLayer::reflect(fh::Reflect<SetLayer>& r) {
  // These strings are the names by which the template fills the fields and binds its buttons, so
  // renaming one here means changing the template as well.
  r.field("text_name", &SetLayer::text_name)
      .field("text_version", &SetLayer::text_version)
      .field("btn_music", &SetLayer::btn_music)
      .field("btn_sound", &SetLayer::btn_sound)
      .field("btn_vribrate", &SetLayer::btn_vribrate)
      .field("btn_graphicLevel", &SetLayer::btn_graphicLevel)
      .field("btn_fpsLevel", &SetLayer::btn_fpsLevel)
      .field("text_curLanguage", &SetLayer::text_curLanguage)
      .field("language_list", &SetLayer::language_list)
      .field("language_list_content", &SetLayer::language_list_content)
      .field("demo_item", &SetLayer::demo_item)
      .field("text_giftKey", &SetLayer::text_giftKey)
      .handler("onClickMusic", &SetLayer::onClickMusic)
      .handler("onClickSound", &SetLayer::onClickSound)
      .handler("onClickVibrate", &SetLayer::onClickVibrate)
      .handler("onClickGraphicLevel", &SetLayer::onClickGraphicLevel)
      .handler("onClickFpsLevel", &SetLayer::onClickFpsLevel)
      .handler("onClickLanguage", &SetLayer::onClickLanguage)
      .handler("onClickLanguageItem", &SetLayer::onClickLanguageItem)
      .handler("onClickChangeName", &SetLayer::onClickChangeName)
      .handler("onClickGiftKey", &SetLayer::onClickGiftKey)
      .handler("onClickClose", &SetLayer::onClickClose)
      .handler("refreshKaiGuanUI", &SetLayer::refreshKaiGuanUI);
}

// Registered on creation, before start, so that other code can reach the open popup through
// s_instance.
void SetLayer::onCreated() { s_instance = ref<SetLayer>(); }

void SetLayer::start() {
  UserData* user = UserData::getInstance();
  showVersion();
  // The controls are drawn before the show animation at the end of start, so the popup opens with
  // current values.
  showCurLanguage(user->getLanguage());
  refreshKaiGuanUI();
  // Each plays the click and applies its setting again, so opening plays the click twice.
  onClickGraphicLevel(user->getGraphicLevel());
  onClickFpsLevel(user->getFpsLevel());
  buildLanguageList();
  // The version's prefix is a keyed text the popup writes itself.
  LanguageManager::addListener(*this, [this] { showVersion(); });
  LayerManager::layerShowAni(gameObject().findChild("bg"));
}

void SetLayer::showVersion() {
  if (fh::Text* t = text_version.get())
    t->setText(LanguageManager::getValueByKey("version") + fh::applicationVersion());
}

void SetLayer::showCurLanguage(int id) {
  const LanguageListData* row = LanguageListEntity::getInstance()->getDataById(id);
  // An id without a row in the language table blanks the label instead of keeping the old text.
  if (fh::Text* t = text_curLanguage.get()) t->setText(row ? row->value : std::string());
}

// Adds one entry per row of the language table, in table order. It clears nothing first, so a
// second call would add every entry again; start calls it once.
void SetLayer::buildLanguageList() {
  fh::GameObject* content = language_list_content.get();
  const fh::GameObject* item = demo_item.get();
  if (!content || !item) return;
  for (const LanguageListData& row : LanguageListEntity::getInstance()->dataList) {
    fh::Ref<fh::GameObject> entry = fh::Prefab::clone(*item, content);
    entry->setName("item_" + std::to_string(row.id));
    entry->setActive(true);
    if (fh::GameObject* label = entry->findChild("Text"))
      if (auto* text = label->getComponent<fh::Text>()) text->setText(row.value);
    auto* button = entry->getComponent<fh::Button>();
    // The template may come without a button; the entry then gets its own, so that it can be
    // clicked either way.
    if (!button) button = entry->addComponent<fh::Button>();
    // Copied out of the row, so the listener holds a plain number and does not depend on the table
    // entry staying in place.
    const int id = row.id;
    fh::Ref<SetLayer> self = ref<SetLayer>();
    // The listener keeps a reference to the popup and checks it at each click, so a click after
    // the popup has gone does nothing.
    button->addListener([self, id] {
      if (SetLayer* layer = self.get()) layer->onClickLanguageItem(id);
    });
  }
}

void SetLayer::refreshKaiGuanUI() {
  // The switches are drawn from the stored values alone, so a handler must write the profile
  // before it calls this.
  const UserData* user = UserData::getInstance();
  drawOnOff(btn_music.get(), user->getIsOpenMusic());
  drawOnOff(btn_sound.get(), user->getIsOpenSound());
  drawOnOff(btn_vribrate.get(), user->getIsOpenVibrate());
}

void SetLayer::onClickMusic() {
  AudioScript::playClick();
  UserData* user = UserData::getInstance();
  AudioScript* audio = AudioScript::getInstance();
  // The setting lives in two places, the profile and the running audio object, and both branches
  // change the two together. Without an audio object only the profile changes.
  if (user->getIsOpenMusic()) {
    user->setIsOpenMusic(false);
    if (audio) {
      audio->isOpenMusic = false;
      audio->stopMusic();
    }
  } else {
    user->setIsOpenMusic(true);
    if (audio) {
      // The flag is raised before playback is requested, and the volume is set after it, so the
      // quieter level is the last one applied.
      audio->isOpenMusic = true;
      audio->playMusic(kMenuMusic, true);
      audio->setMusicVolume(kMusicOnVolume);
    }
  }
  refreshKaiGuanUI();
}

void SetLayer::onClickSound() {
  UserData* user = UserData::getInstance();
  AudioScript* audio = AudioScript::getInstance();
  if (user->getIsOpenSound()) {
    // Switched off in silence.
    user->setIsOpenSound(false);
    if (audio) audio->isOpenSound = false;
  } else {
    user->setIsOpenSound(true);
    if (audio) audio->isOpenSound = true;
    // The click comes last, once both copies of the setting are on, so it is the first sound after
    // switching on.
    AudioScript::playClick();
  }
  refreshKaiGuanUI();
}

void SetLayer::onClickVibrate() {
  UserData* user = UserData::getInstance();
  user->setIsOpenVibrate(!user->getIsOpenVibrate());
  AudioScript::playClick();
  refreshKaiGuanUI();
}

// Serves both the button and start, which passes the stored level to draw the switch for the first
// time.
void SetLayer::onClickGraphicLevel(int level) {
  AudioScript::playClick();
  QualityManager::setLevel(level);
  // Also guards the array access below: only levels 1 to 3 have a knob position. The level has
  // already been stored by this point.
  if (level < 1 || level > 3) return;
  fh::GameObject* button = btn_graphicLevel.get();
  if (!button) return;
  // Level 3 reads index 2, so the knob goes to x 66 and only "Text_3" is lit; level 1 reads index
  // 0 and goes to -66.
  setKnobX(button->findChild("Image_on"), kGraphicKnobX[level - 1]);
  for (int i = 1; i <= 3; ++i) setLit(button->findChild("Text_" + std::to_string(i)), i == level);
}

void SetLayer::onClickFpsLevel(int level) {
  AudioScript::playClick();
  UserData::getInstance()->setFpsLevel(level);
  // Returns before the frame rate is touched, and keeps level - 1 inside the two knob positions.
  if (level != 1 && level != 2) return;
  if (fh::Engine::exists()) fh::Engine::current().setTargetFrameRate(level == 1 ? 30 : 60);
  fh::GameObject* button = btn_fpsLevel.get();
  if (!button) return;
  // Level 2 has asked for 60 frames a second above and reads index 1 here, putting the knob at x
  // 50.
  setKnobX(button->findChild("Image_on"), kFpsKnobX[level - 1]);
  setLit(button->findChild("Text_1"), level == 1);
  setLit(button->findChild("Text_2"), level == 2);
}

void SetLayer::onClickLanguage() {
  AudioScript::playClick();
  fh::GameObject* list = language_list.get();
  if (!list) return;
  // Shown when its x scale is 0, hidden otherwise.
  CommonUtil::setShown(list, list->transform().localScale().x == 0.0f);
}

void SetLayer::onClickLanguageItem(int id) {
  AudioScript::playClick();
  CommonUtil::setShown(language_list.get(), false);
  // Drawn here directly, because the popup's own language listener rewrites only the version line.
  showCurLanguage(id);
  // Only a different language is stored; the switch redraws every keyed text that is shown.
  LanguageManager::switchLanguage(id);
}

void SetLayer::onClickChangeName() {
  AudioScript::playClick();
  // A missing input field counts as an empty name and ends in the same toast.
  const std::string name = text_name ? text_name->getText() : std::string();
  if (name.empty()) {
    ToastScript::show(LanguageManager::getValueByKey("inputName"));
    return;
  }
  UserData::getInstance()->setName(name);
  // The popup can also be open in a battle, so the menu is redrawn only if there is one.
  if (MainLayer* menu = MainLayer::s_instance.get()) menu->refreshUI();
  ToastScript::show(LanguageManager::getValueByKey("changeSuccess"));
}

// Redeems a typed code in a fixed order: it must be non-empty, present in the gift table and not
// yet marked as used on this profile. Each failed check shows its own toast and returns before
// anything is written.
void SetLayer::onClickGiftKey() {
  AudioScript::playClick();
  const std::string code = text_giftKey ? text_giftKey->getText() : std::string();
  if (code.empty()) {
    ToastScript::show("请输入礼包码");
    return;
  }
  GiftKeyEntity* gifts = GiftKeyEntity::getInstance();
  if (!gifts->checkIsExist(code)) {
    ToastScript::show("该礼包码不存在");
    return;
  }
  const std::string storeKey = kGiftKeyPrefix + code;
  // The code "ABC" is looked up under "GiftKey_ABC". The default 0 stands for never redeemed, and
  // any other value refuses the code.
  if (LocalDataUtil::getLocalData<int32_t>(storeKey, 0) != 0) {
    ToastScript::show("已领过该礼包码");
    return;
  }
  // Marked before the grant: a crash between the two loses the gift, never doubles it.
  LocalDataUtil::setLocalData<int32_t>(storeKey, 1);
  // The row is dereferenced without a null check; the checkIsExist test above is what guarantees
  // that it is there.
  const std::string reward = gifts->getDataByKey(code)->reward;
  // The same reward text is granted and then shown, so the reward screen lists what was added.
  UserData::getInstance()->changeMaterial(reward);
  RewardLayer::showRewards(reward);
}

void SetLayer::onClickClose() {
  // Done ahead of the closing check, so the hero area can be turned again from the first press,
  // while the animation still runs.
  if (MainLayer* menu = MainLayer::s_instance.get()) menu->canRotateHeroArea = true;
  // A second press during the animation stops here, so the animation and the destruction are
  // started only once.
  if (isClosing_) return;
  isClosing_ = true;
  AudioScript::playClick();
  // The callback holds a reference to the game object, not this component, so it does not rely on
  // the popup still existing when the animation ends.
  fh::Ref<fh::GameObject> self = gameObject().ref();
  fh::GameObject* bg = gameObject().findChild("bg");
  // With no "bg" to animate there would be no callback to wait for, so the popup is destroyed at
  // once.
  if (!bg) {
    fh::GameObject::destroy(self);
    return;
  }
  LayerManager::layerCloseAni(bg, [self] { fh::GameObject::destroy(self); });
}
