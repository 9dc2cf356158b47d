#pragma once
// The application root in the start scene: the cameras, the two UI canvases and the 3D menu
// world that every screen and the battle reach through s_instance. It runs the start-up steps
// when created and, every frame, the debug panel's frame-rate readout, the hidden debug gesture
// and the hand-off of advertisement results.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace fh {
class Camera;
}

class Global : public fh::Component {
  FH_COMPONENT(Global, fh::Component)

public:
  static inline fh::Ref<Global> s_instance;

  // The battle camera: each new battle world puts its own camera here when it is created.
  fh::Ref<fh::Camera> camera_world;
  // Camera of the 3D menu world; the main menu moves it between tabs.
  fh::Ref<fh::Camera> camera_main_world;
  // The normal canvas object ("Canvas"): HUD, battle popups, the menu's tab pages.
  fh::Ref<fh::GameObject> canvas;
  // The high canvas object ("Canvas_High"), drawn over the normal one.
  fh::Ref<fh::GameObject> canvas_high;
  // Root of the 3D menu world; switched off while a battle runs.
  fh::Ref<fh::GameObject> mainWorld;
  // Where the main menu places its preview hero.
  fh::Ref<fh::GameObject> heroPoint;
  // Frames left until the next frame-rate readout.
  int32_t fpsFlag = 0;
  // Where the last press began, in canvas_high coordinates.
  fh::Vec2 touchBegin;
  // Pending end of a rewarded video and the result to hand it.
  std::function<void(bool)> action_ad_callback;
  bool isWatchAdEnd = false;
  std::string reqFrom;
  // Pending close of a full-screen advertisement.
  std::function<void()> action_adPage_callback;
  std::string reqAdPageFrom;

  // Start-up: instance, single pointer, profile, platform bridge, graphics quality, then the main
  // menu with the splash over it.
  void onCreated() override;
  void update() override;

  // The start scene: the application root, both canvases, the cameras and the menu world.
  static constexpr const char* kStartScenePath = "Prefabs/Scenes/Start";
  // Copies the start scene and lifts its parts to the top level; false when it cannot be loaded
  // or holds no application root. Without menus (the --battle shortcut) the start-up shows
  // neither the main menu nor the splash; everything else runs as always.
  static bool buildStartScene(bool withMenus = true);

  static void reflect(fh::Reflect<Global>& r);

private:
  static inline bool s_startWithMenus = true;
};
