#include "game/common/TimerUtil.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

FH_REGISTER_COMPONENT(TimerUtil)

void TimerUtil::reflect(fh::Reflect<TimerUtil>& r) {
  r.readable("timerCount", [](const TimerUtil& t) { return static_cast<int>(t.timerDataList.size()); })
      .readable("eventCount", [](const TimerUtil& t) { return static_cast<int>(t.formList.size()); });
}

TimerUtil* TimerUtil::getInstance() {
  if (TimerUtil* live = s_instance.get()) return live;
  auto obj = fh::GameObject::create("TimerUtil");
  TimerUtil* timer = obj->addComponent<TimerUtil>();
  fh::GameObject::dontDestroyOnLoad(obj.get());
  s_instance = timer->ref<TimerUtil>();
  return timer;
}

void TimerUtil::registerEvent(const std::string& name) {
  fh::log().info("注册定时器事件：{}", name);
  if (!checkCanBack(name)) formList.push_back(name);
}

void TimerUtil::cancelEvent(const std::string& name) {
  fh::log().info("取消定时器事件：{}", name);
  formList.erase(std::remove(formList.begin(), formList.end(), name), formList.end());
}

void TimerUtil::delayTime(const std::string& from, float timeSeconds, OnCallBack onCallBack) {
  TimerData data;
  data.from = from;
  data.endTime = timeSeconds;
  data.onCallBack = std::move(onCallBack);
  timerDataList.push_back(std::move(data));
}

bool TimerUtil::checkCanBack(const std::string& name) const {
  return std::find(formList.begin(), formList.end(), name) != formList.end();
}

void TimerUtil::update() {
  const float dt = fh::Time::deltaTime();
  for (TimerData& data : timerDataList) data.curTime += dt;

  // Newest first. Timers that callbacks add land behind the walk and wait for the next frame.
  for (size_t i = timerDataList.size(); i-- > 0;) {
    if (i >= timerDataList.size()) continue;  // a callback emptied the list
    if (timerDataList[i].curTime < timerDataList[i].endTime) continue;
    const std::string from = timerDataList[i].from;
    // Moved out: a callback that adds timers may reallocate the list.
    OnCallBack callBack = std::move(timerDataList[i].onCallBack);
    if (checkCanBack(from)) {
      if (callBack) {
        // A failing callback must not stop the other timers nor stay in the list to fail again.
        try {
          callBack();
        } catch (const std::exception& e) {
          fh::log().error("定时器回调异常：{}：{}", from, e.what());
        } catch (...) {
          fh::log().error("定时器回调异常：{}", from);
        }
      }
    } else {
      fh::log().info("定时器回调事件过期：{}", from);
    }
    if (i < timerDataList.size()) timerDataList.erase(timerDataList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}
