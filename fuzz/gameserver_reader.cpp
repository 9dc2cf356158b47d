// The game server's message reader: bytes from two clients, interleaved in chunks, through the
// framing, the JSON reader and every message handler, with an in-memory account database and the
// account checks run in place. The timers tick between chunks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <spdlog/spdlog.h>

#include "tools/gameserver/AccountStore.h"
#include "tools/gameserver/AccountWorker.h"
#include "tools/gameserver/ServerCore.h"

namespace {

struct NullOutput : gameserver::ServerOutput {
  gameserver::ServerCore* core = nullptr;
  void send(uint64_t, const std::string&) override {}
  void close(uint64_t, const std::string&) override {}
};

struct Server {
  gameserver::AccountStore store;
  std::unique_ptr<gameserver::AccountWorker> worker;
  NullOutput output;
  std::unique_ptr<gameserver::ServerCore> core;
  Server() {
    std::string error;
    store.open(":memory:", gameserver::AccountStore::Cost::Fast, error);
    worker = std::make_unique<gameserver::AccountWorker>(store, false);
    gameserver::ServerRules rules;
    rules.startDelay = 0;
    rules.nextMapGrace = 0;
    core = std::make_unique<gameserver::ServerCore>(rules, *worker, output);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Server* server = [] {
    spdlog::set_level(spdlog::level::off);
    return new Server();
  }();
  static uint64_t nextConnection = 0;
  if (size < 2) return 0;
  const uint64_t a = ++nextConnection, b = ++nextConnection;
  double now = static_cast<double>(nextConnection);
  server->core->onOpen(a, "fuzz-a", now);
  server->core->onOpen(b, "fuzz-b", now);
  // The first byte sets the chunk size; the top bit of each chunk's first byte picks the client.
  const size_t chunk = 1 + data[0] % 96;
  for (size_t at = 1; at < size; at += chunk) {
    const size_t n = std::min(chunk, size - at);
    const uint64_t who = (data[at] & 0x80) ? b : a;
    server->core->onBytes(who, reinterpret_cast<const char*>(data) + at, n, now);
    server->core->collectAccounts(now);
    now += 0.05;
    server->core->tick(now);
  }
  server->core->onClosed(a, now);
  server->core->onClosed(b, now);
  return 0;
}
