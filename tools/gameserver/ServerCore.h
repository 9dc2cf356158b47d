#pragma once
// What the game server does with its clients, apart from the sockets: accounts, matching two by
// two into rooms, the start of a room's battle, the relay of hero states, the change of map, and
// the end of rooms. It trusts nothing a client sends: every message is checked, a client speaks
// only for the user it logged in as, and a misbehaving connection is closed without touching any
// other. Single-threaded: the event loop (GameServer) or a test drives it, with the time in seconds.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/net/protocol/MessageFramer.h"
#include "game/net/protocol/Messages.h"
#include "tools/gameserver/AccountWorker.h"

namespace gameserver {

struct ServerRules {
  // A room's battle starts this long after the match (time for both clients to build it); the
  // clients send no ready message, though two C2S_UserReady start it at once.
  double startDelay = 3.0;
  // Next map: when both players asked, or this long after the first asked.
  double nextMapWait = 5.0;
  // A request arriving this soon after a change belongs to the map just left.
  double nextMapGrace = 2.0;
  // A connection that sends nothing (not even a heartbeat) for this long is closed.
  double silenceTimeout = 10.0;
  // States are relayed this many times a second (each time only what arrived since).
  double relayHz = 1000.0;
  size_t maxMessageBytes = 16 * 1024;
  double maxMessagesPerSecond = 200.0;
  // A bad-message log line per connection at most this many times; then one line says so.
  int maxBadMessageLogs = 20;
};

// Where ServerCore's words go: framed bytes to a connection, or the end of one.
class ServerOutput {
public:
  virtual ~ServerOutput() = default;
  virtual void send(uint64_t connection, const std::string& bytes) = 0;
  virtual void close(uint64_t connection, const std::string& why) = 0;
};

class ServerCore {
public:
  struct Stats {
    size_t connections = 0;
    size_t loggedIn = 0;
    size_t queued = 0;
    size_t rooms = 0;
    uint64_t statesRelayed = 0;
    uint64_t badMessages = 0;
  };

  ServerCore(const ServerRules& rules, AccountWorker& accounts, ServerOutput& output);
  ~ServerCore();

  void onOpen(uint64_t connection, const std::string& peer, double now);
  void onBytes(uint64_t connection, const char* data, size_t size, double now);
  void onClosed(uint64_t connection, double now);
  // Timers: relays, starts, map changes, silent connections. Call at least relayHz times a second.
  void tick(double now);
  // Hands over finished account checks.
  void collectAccounts(double now);

  Stats stats() const;
  const ServerRules& rules() const { return rules_; }

private:
  struct Session;
  struct Room;

  void handle(Session& s, const std::string& text, double now);
  void onLogin(Session& s, const C2S_Login& m);
  void onRegister(Session& s, const C2S_Register& m);
  void onEnterGameMode2(Session& s, const C2S_EnterGameMode2& m, double now);
  void onSubmitState(Session& s, const C2S_SubmitState& m);
  void onGetUserState(Session& s, const C2S_GetUserState& m);
  void onEnterNextMap(Session& s, double now);
  void onUserReady(Session& s, double now);

  bool speaksForSelf(Session& s, int32_t userId, CSParam::NetTag tag);
  void reject(Session& s, CSParam::NetTag tag, const std::string& why);
  void bad(Session& s, const std::string& why, const std::string& text);
  void sendTo(uint64_t connection, const std::string& text);
  template <class Message>
  void reply(Session& s, const Message& m);
  void closeSession(Session& s, const std::string& why);

  void leaveMatching(Session& s, const std::string& why, double now);
  void tryMatch(double now);
  void startRoom(Room& r);
  void advanceMap(Room& r, double now);
  void relay(Room& r);
  Room* roomOf(const Session& s);
  Session* session(uint64_t connection);

  ServerRules rules_;
  AccountWorker& accounts_;
  ServerOutput& out_;
  std::unordered_map<uint64_t, std::unique_ptr<Session>> sessions_;
  std::unordered_map<int32_t, uint64_t> userConnection_;  // logged-in user -> connection
  std::deque<uint64_t> queue_;                            // waiting for a match, oldest first
  std::map<uint64_t, std::unique_ptr<Room>> rooms_;
  std::vector<uint64_t> dirtyRooms_;  // rooms with states to relay at the next tick
  uint64_t nextRoomId_ = 0;
  double lastTimerCheck_ = 0;
  double lastSilenceCheck_ = 0;
  Stats counters_;
};

}  // namespace gameserver
