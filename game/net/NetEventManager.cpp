/*
 * Keeps one callback per screen name in a short list and calls the one that matches.
 */
#include "game/net/NetEventManager.h"

void NetEventManager::addEvent(NetEventName _netEventName, std::function<void(const std::string&)> _callback) {
  for (NetEventData& e : eventList) {
    if (e.netEventName == _netEventName) {
      e.callback = std::move(_callback);
      return;
    }
  }
  eventList.push_back({_netEventName, std::move(_callback)});
}

void NetEventManager::sendEvent(NetEventName _netEventName, const std::string& data) {
  for (NetEventData& e : eventList) {
    if (e.netEventName != _netEventName) continue;
    if (e.callback) {
      // A listener may register again while it runs: call a copy.
      auto callback = e.callback;
      callback(data);
    }
    // Leaving at once matters: the callback may have added an entry, which can invalidate this
    // loop's iterators.
    return;
  }
}
