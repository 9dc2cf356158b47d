#include "game/platform/Platform_Android.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/common/TimerUtil.h"
#include "game/data/UserData.h"

void Platform_Android::init() {
  try {
    fh::log().info("Platform_Android.init");
    TimerUtil::getInstance()->registerEvent(timerEventName);
    // No Java runtime in a desktop build: the tools class, the player class and its activity stay
    // none, and every call answers with its default.
    if (!playerClass)
      fh::log().info("Platform_Android.init: player class not found, no current activity");
    else if (!activity)
      fh::log().info("Platform_Android.init: no current activity");
  } catch (const std::exception& e) {
    fh::log().error("Platform_Android.init:{}", e.what());
  } catch (...) {
    fh::log().error("Platform_Android.init:an exception that is not a std::exception");
  }
}

namespace {

// A short, crisp pulse: mostly the high-frequency motor, a little of the heavy one.
bool rumbleGamepad(int milliseconds) { return fh::Input::rumble(0.35f, 0.8f, static_cast<uint32_t>(milliseconds)); }

}  // namespace

void Platform_Android::vibrate() {
  try {
    if (!UserData::getInstance()->getIsOpenVibrate() || !canVibrate) return;
    if (activity) {
      if (callVibrate) callVibrate(activity, 30);
    } else if (!(callRumble ? callRumble(30) : rumbleGamepad(30))) {
      return;  // desktop without a gamepad: nothing shook, so nothing to throttle
    }
    canVibrate = false;
    TimerUtil* timer = TimerUtil::getInstance();
    // A timer service made anew (a new scene) has forgotten the name; without it the throttle
    // would never open again.
    if (!timer->checkCanBack(timerEventName)) timer->registerEvent(timerEventName);
    std::weak_ptr<int> alive = alive_;
    timer->delayTime(timerEventName, 0.04f, [this, alive] {
      if (!alive.expired()) onVibrateEnd();
    });
  } catch (const std::exception& e) {
    fh::log().error("Platform_Android.vibrate异常----{}", e.what());
  } catch (...) {
    fh::log().error("Platform_Android.vibrate异常----an exception that is not a std::exception");
  }
}

// Without an activity there is nothing to ask; desktop runs always end here.
int64_t Platform_Android::getTotalRam() { return 2000000000LL; }

std::string Platform_Android::getCountryZipCode() { return "US"; }

std::string Platform_Android::getCPUInfo() { return "0-0"; }

std::string Platform_Android::getDeviceModel() { return "unknown-android"; }

int32_t Platform_Android::getApiLevel() { return 0; }
