#pragma once
// The battle HUD's joystick. A press on the base, or within 300 UI units of it, starts a drag
// (the joystick jumps under the finger when off the base); every frame of a drag beyond the dead
// zone reports the knob's compass bearing, the release reports the end of the move. It reads
// the pointer directly, so overlays do not stop it: screens that must keep the hero still
// disable it. Beside the pointer, arrow keys, WASD and a gamepad's left stick steer as a drag
// at their bearing would; letting go of them is a release.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

class RockerScript : public fh::Component {
  FH_COMPONENT(RockerScript, fh::Component)

public:
  static inline fh::Ref<RockerScript> s_instance;

  std::function<void(float)> onMove;  // stick bearing, every frame of a drag beyond the dead zone
  std::function<void()> onMoveEnd;    // the drag ended (release or disable)
  fh::Ref<fh::GameObject> m_bg;       // the base; set in the template
  fh::Ref<fh::GameObject> m_ball;     // the knob; set in the template
  fh::Vec3 m_rockerInitPos;           // world position when first started: the resting place
  float m_bgRadius = 0;               // half the base's width, UI units
  float m_triggerMoveLength = 20;     // dead zone radius, UI units
  bool m_isStartMove = false;         // a drag is under way
  bool isEnable = true;               // input is read
  bool m_isKeyMove = false;           // arrow keys, WASD or a gamepad stick are steering
  float m_keyAngle = 0;               // their bearing while they steer

  // Disabling during a drag ends it as a release does.
  void setIsEnable(bool enable);

  // Screens and the battle that must keep the hero still hold the joystick, each by its own
  // object: it reads no input while any holder is still there, and reads again when the last one
  // has let go or has been destroyed. So a popup closing over another one does not give the
  // stick back early. Both do nothing without a joystick; release(nullptr) only forgets holders
  // that are gone.
  static void hold(fh::GameObject* by);
  static void release(fh::GameObject* by);
  size_t holderCount() const { return holders_.size(); }
  // Local scale (1, 1, 1) or (0, 1, 1); hiding does not disable.
  void setIsShow(bool isShow);
  // Compass bearing of the knob (0 up, 90 right); 0 inside the dead zone.
  float getRockerAngle() const;

  // The bearing the keys or the gamepad stick ask for; false when they are all released.
  static bool readKeyDirection(float& angle);

  void onCreated() override;
  void start() override;
  void update() override;

  static void reflect(fh::Reflect<RockerScript>& r);

private:
  std::vector<fh::Ref<fh::GameObject>> holders_;
  // Drops holders that are gone; enables the joystick when that leaves none.
  void forgetGoneHolders();
};
