#pragma once
// The tutorial's pointing hand: pulses over one control every 0.6 s; a tap on it runs the
// control's action and closes the layer.
#include <functional>

#include "game/shell/LayerBase.h"

class GuideFingerLayer : public LayerBase {
  FH_COMPONENT(GuideFingerLayer, LayerBase)

public:
  fh::Ref<fh::GameObject> img_circle;  // the ring; set in the template
  fh::Ref<fh::GameObject> img_finger;  // the hand; set in the template
  std::function<void()> action;        // what the tap does

  // Puts ring and hand over target and starts the pulse.
  void init(fh::GameObject* target, std::function<void()> _action);
  // One pulse cycle; starts the next when done.
  void ani();
  void onClickFinger();

  static void reflect(fh::Reflect<GuideFingerLayer>& r);
};
