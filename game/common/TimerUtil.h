#pragma once
// One-shot delayed callbacks on frame time. Every timer belongs to an event name; its callback
// runs only if that name is registered when the timer expires, so an owner switches off all of
// its pending callbacks at once by cancelling its name. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

class TimerUtil : public fh::Component {
  FH_COMPONENT(TimerUtil, fh::Component)

public:
  using OnCallBack = std::function<void()>;

  struct TimerData {
    float curTime = 0;       // seconds elapsed since the timer was added
    std::string from;        // the event name the timer belongs to
    float endTime = 0;       // seconds after which the timer expires
    OnCallBack onCallBack;   // may be empty
  };

  // The live service, or none before the first getInstance() and once its object is gone.
  static inline fh::Ref<TimerUtil> s_instance;

  std::vector<TimerData> timerDataList;  // pending timers in the order they were added
  std::vector<std::string> formList;     // registered event names, each at most once

  // Creates the scene object "TimerUtil" (kept across scene changes) when there is no live one.
  static TimerUtil* getInstance();

  void registerEvent(const std::string& name);
  // Pending timers of the name stay in the list; they are dropped unrun when they expire.
  void cancelEvent(const std::string& name);
  void delayTime(const std::string& from, float timeSeconds, OnCallBack onCallBack);
  bool checkCanBack(const std::string& name) const;

  void update() override;

  static void reflect(fh::Reflect<TimerUtil>& r);
};
