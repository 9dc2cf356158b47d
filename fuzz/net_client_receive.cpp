// The game's receive path: bytes from the server cut into messages as the TCP client's reader does
// (reads of varying size, the tail capped), each message dispatched by SocketEvent_C::OnReceive to
// listeners that read it as the login screen, the main menu and the battle do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/net/NetEventManager.h"
#include "game/net/SocketEvent_C.h"
#include "game/net/Socket_C.h"
#include "game/net/protocol/MessageFramer.h"
#include "game/net/protocol/Messages.h"

namespace {

template <class Message>
void readAs(const std::string& data) {
  Message m;
  std::string error;
  readMessageText(data, m, error);
}

void installListeners() {
  NetEventManager::addEvent(NetEventName::LoginLayer, [](const std::string& d) { readAs<S2C_Login>(d); });
  NetEventManager::addEvent(NetEventName::MainLayer, [](const std::string& d) {
    readAs<S2C_CanEnterGameMode2>(d);
    readAs<S2C_Bag>(d);
  });
  NetEventManager::addEvent(NetEventName::GameLayer, [](const std::string& d) { readAs<S2C_BroadcastState>(d); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fh::log().set_level(spdlog::level::off);
    installListeners();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  // The first byte sets the size of the reads the rest arrives in.
  const size_t chunk = 1 + data[0] % 64;
  netframe::MessageFramer framer(Socket_C::kMaxPendingBytes);
  std::vector<std::string> messages;
  for (size_t at = 1; at < size; at += chunk) {
    messages.clear();
    const size_t n = std::min(chunk, size - at);
    const bool fits = framer.append(reinterpret_cast<const char*>(data) + at, n, messages);
    for (const std::string& m : messages) SocketEvent_C::OnReceive(m);
    if (!fits) break;
  }
  return 0;
}
