#pragma once
// The Android form of the platform bridge: calls the static methods of the game's tools class
// "tarnvale.qix.brindlecraft.mylibrary.AndroidTools" with the engine's current activity. Without
// an activity (desktop runs) every getter gives its default at once, and vibrate() shakes a
// connected gamepad instead (nothing without one). Pulses are throttled: calls within 0.04 s of
// the last pulse are dropped.
#include <functional>
#include <memory>
#include <string>

#include "game/platform/PlatformUtil.h"

class Platform_Android : public PlatformUtil {
public:
  // Java handles; none on the desktop, where there is no Java runtime to look them up in.
  void* androidUtils = nullptr;  // the tools class
  void* playerClass = nullptr;   // the engine's player class, holder of the current activity
  void* activity = nullptr;      // the current activity
  bool canVibrate = true;        // false during the 0.04 s after a pulse
  std::string timerEventName = "Platform_Android";  // event name in TimerUtil

  // Stands in for the tools class's static "vibrate"(activity, milliseconds): the desktop has no
  // Java runtime to call into, so a port (or a test) plugs the call in here. Empty: no pulse.
  std::function<void(void* activity, int milliseconds)> callVibrate;
  // The desktop's pulse, used without an activity: true when a gamepad took it. Empty: the
  // engine's gamepad rumble (tests plug in a stand-in pad here).
  std::function<bool(int milliseconds)> callRumble;

  void init() override;
  void vibrate() override;
  int64_t getTotalRam() override;
  std::string getCountryZipCode() override;
  std::string getCPUInfo() override;
  std::string getDeviceModel() override;
  int32_t getApiLevel() override;

  // Timer callback of the throttle.
  void onVibrateEnd() { canVibrate = true; }

private:
  // Lets a pending throttle timer see whether this bridge still exists.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
