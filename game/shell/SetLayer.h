#pragma once
// The settings popup, opened from the main menu and from the battle HUD on the high canvas: music,
// sound and vibration switches, the graphics level (three steps) and the frame rate (30 or 60),
// the display language, the player's name, the version and gift codes. Every choice takes effect at
// once and lives in the player profile; the popup holds no state of its own.
//
// A name and a gift code are used exactly as typed: the name is stored as the profile's text, the
// code is compared with the table's codes and makes the store key "GiftKey_" + code, and neither
// ever reaches SQL text, a format string or a path.
#include <string>

#include "engine/core/reflect.h"
#include "game/shell/LayerBase.h"

namespace fh {
class InputField;
class Text;
}  // namespace fh

class SetLayer : public LayerBase {
  FH_COMPONENT(SetLayer, LayerBase)

public:
  static inline fh::Ref<SetLayer> s_instance;

  // Dimmed label alpha (100/255); a lit label has alpha 1.
  static constexpr float kDimAlpha = 0.39215687f;
  // Knob x of the graphics switch for levels 1, 2, 3 and of the frame-rate switch for 30 and 60.
  static constexpr float kGraphicKnobX[3] = {-66, 0, 66};
  static constexpr float kFpsKnobX[2] = {-50, 50};
  // Store key prefix of a redeemed gift code.
  static constexpr const char* kGiftKeyPrefix = "GiftKey_";

  // ---- set in the template ----
  fh::Ref<fh::InputField> text_name;
  fh::Ref<fh::Text> text_version;
  // On/off switches, each with "Image_on", "Image_off", "Text_1" (off label), "Text_2" (on label).
  fh::Ref<fh::GameObject> btn_music;
  fh::Ref<fh::GameObject> btn_sound;
  fh::Ref<fh::GameObject> btn_vribrate;
  // Knob "Image_on" and the labels "Text_1".."Text_3" of levels 1..3.
  fh::Ref<fh::GameObject> btn_graphicLevel;
  // Knob "Image_on", "Text_1" (30 frames a second) and "Text_2" (60).
  fh::Ref<fh::GameObject> btn_fpsLevel;
  fh::Ref<fh::Text> text_curLanguage;
  fh::Ref<fh::GameObject> language_list;  // drop-down, hidden at scale 0
  fh::Ref<fh::GameObject> language_list_content;
  fh::Ref<fh::GameObject> demo_item;      // entry template: a child "Text" and a button
  fh::Ref<fh::InputField> text_giftKey;

  // ---- button handlers (bound in the template) ----
  void onClickMusic();
  void onClickSound();
  void onClickVibrate();
  // 1..3 draw the switch; any other level is stored and leaves the switch as drawn.
  void onClickGraphicLevel(int level);
  // 1 is 30 frames a second, 2 is 60; any other level is stored and changes nothing more.
  void onClickFpsLevel(int level);
  void onClickLanguage();
  void onClickLanguageItem(int id);
  void onClickChangeName();
  void onClickGiftKey();
  void onClickClose();

  // Redraws the music, sound and vibration switches from the profile.
  void refreshKaiGuanUI();

  void onCreated() override;
  void start() override;

  static void reflect(fh::Reflect<SetLayer>& r);

private:
  bool isClosing_ = false;

  void showVersion();
  void showCurLanguage(int id);
  void buildLanguageList();
};
