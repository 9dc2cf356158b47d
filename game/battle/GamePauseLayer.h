#pragma once
// The pause screen (layer GamePauseLayer): lists the buffs picked so far. The battle goes on
// behind it; only the joystick is disabled.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

class GamePauseLayer : public fh::Component {
  FH_COMPONENT(GamePauseLayer, fh::Component)

public:
  // Template of one entry, children "icon" and "num" (and optionally "desc", the buff's text);
  // the copies are named "item0", "item1"... in the order picked.
  fh::Ref<fh::GameObject> demo_item;
  fh::Ref<fh::GameObject> list_content;  // parent of the entries

  void onClickClose();
  // A buff value as the list shows it: value x 100, at most 7 significant digits, then "%".
  static std::string percentText(float value);

  // Disables the joystick, grows "bg" in and lists the local hero's buffs.
  void start() override;

  static void reflect(fh::Reflect<GamePauseLayer>& r);

private:
  bool isClosing_ = false;  // a second close while it shrinks does nothing
};
