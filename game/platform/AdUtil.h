#pragma once
// Advertisements: inert in this game. A rewarded video is never shown, so showVideoAd answers
// false and never calls its callback; callers then show the "no_ad" toast.
#include <functional>
#include <string>

namespace fh {
class GameObject;
}

class AdUtil {
public:
  static constexpr const char* timerEventName = "AdUtil";

  static void init() {}
  static void noticeSource() {}
  // Asks for a rewarded video on behalf of _sourceObj; from names the asker ("复活").
  static bool showVideoAd(fh::GameObject* _sourceObj, std::function<void(bool)> callback, const std::string& from);
};
