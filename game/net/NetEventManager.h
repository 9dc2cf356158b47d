#pragma once
// Routing of received server messages to the three screens that handle them: each registers one
// listener under its name, a later registration for the same name replacing the earlier one.
// Listeners are never removed. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class NetEventName : int32_t {
  LoginLayer = 0,
  MainLayer = 1,
  GameLayer = 2,
};

struct NetEventData {
  NetEventName netEventName = NetEventName::LoginLayer;
  std::function<void(const std::string&)> callback;
};

class NetEventManager {
public:
  // Every registration of the run, at most one per name.
  static inline std::vector<NetEventData> eventList;

  static void addEvent(NetEventName _netEventName, std::function<void(const std::string&)> _callback);
  // Passes data to the listener of that name; nothing when there is none.
  static void sendEvent(NetEventName _netEventName, const std::string& data);
};
