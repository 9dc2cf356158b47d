/*
 * Holds the game rules of the server without touching sockets: it turns received bytes into
 * messages, checks logins, pairs waiting players into rooms of two and passes their states on.
 * Each message goes from onBytes() through handle() to a method for its tag, which answers through
 * ServerOutput. Account checks finish later and are picked up by collectAccounts(), while battle
 * starts, relayed states and timeouts wait for tick(). Sessions, rooms and the queue refer to each
 * other by id, and leaveMatching() keeps these links in step. Nothing here is locked, so calls
 * must come from one thread.
 */
#include "tools/gameserver/ServerCore.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "game/net/protocol/NetJson.h"

namespace gameserver {

namespace {
using Tag = CSParam::NetTag;
using Code = CSParam::CodeType;

// Matches no account, since the store's ids start at 1.
constexpr int32_t kNoUser = 0;
constexpr float kMaxCoordinate = 100000.0f;
constexpr size_t kMaxGetUserStateIds = 8;
constexpr size_t kShownBytes = 200;

// A peer's text for the log: passwords masked, cut short.
std::string shown(const std::string& text) {
  std::string cut = text.size() > kShownBytes ? text.substr(0, kShownBytes) + "…" : text;
  return netjson::maskPasswords(cut);
}

// Compares the floats exactly, so even the smallest move counts as a new state.
bool sameState(const BroadcastStateData& a, const BroadcastStateData& b) {
  return a.UserId == b.UserId && a.action == b.action && a.pos_x == b.pos_x && a.pos_y == b.pos_y &&
         a.pos_z == b.pos_z && a.rotate_y == b.rotate_y;
}
}  // namespace

// What the server knows about one connection, logged in or not. It lives from onOpen() to
// onClosed(), even after closeSession() has asked for the end.
struct ServerCore::Session {
  uint64_t id = 0;
  std::string peer;
  netframe::MessageFramer framer;
  double lastHeard = 0;
  int32_t userId = kNoUser;
  int32_t heroId = 1;
  // Set while the account worker holds a job of this connection, be it a login or a registration.
  bool loginPending = false;
  // True exactly while the id stands in queue_; leaveMatching() relies on it to skip the search.
  bool queued = false;
  uint64_t roomId = 0;
  double rateWindowStart = 0;
  int rateCount = 0;
  int badLogs = 0;
  // Once set, further input is ignored until the socket is gone and onClosed() removes the
  // session.
  bool closing = false;

  explicit Session(size_t maxBytes) : framer(maxBytes) {}
  std::string name() const {
    return userId != kNoUser ? peer + " (user " + std::to_string(userId) + ")" : peer;
  }
};

// One battle between two players. Index 0 or 1 means the same player in every array, and the room
// lasts until both have left.
struct ServerCore::Room {
  uint64_t id = 0;
  uint64_t member[2] = {0, 0};  // connections; 0 once that player left
  // Kept after a player leaves, so the one who stays can still ask for the other's last state.
  int32_t userId[2] = {0, 0};
  int32_t heroId[2] = {1, 1};
  // The latest moment to start; onUserReady() may bring it forward.
  double startAt = 0;
  bool started = false;
  bool ready[2] = {false, false};
  int map = 1;
  bool nextMapAsked[2] = {false, false};
  double firstAskAt = 0;
  // Far in the past, so that the grace period in onEnterNextMap() cannot swallow a request on the
  // first map.
  double changedAt = -1e9;
  bool hasState[2] = {false, false};
  BroadcastStateData state[2];
  // The state last handed to relay(), kept to tell whether a new submission changes anything.
  BroadcastStateData relayed[2];
  bool everRelayed[2] = {false, false};
  bool dirty[2] = {false, false};
  bool queued = false;  // listed in dirtyRooms_

  // Gives -1 for a stranger. A slot left empty holds 0, so 0 must not be used as a connection id.
  int indexOf(uint64_t connection) const { return member[0] == connection ? 0 : member[1] == connection ? 1 : -1; }
  int present() const { return (member[0] != 0) + (member[1] != 0); }
};

template <class Message>
void ServerCore::reply(Session& s, const Message& m) {
  sendTo(s.id, messageText(m));
}

ServerCore::ServerCore(const ServerRules& rules, AccountWorker& accounts, ServerOutput& output)
    : rules_(rules), accounts_(accounts), out_(output) {}

ServerCore::~ServerCore() = default;

ServerCore::Session* ServerCore::session(uint64_t connection) {
  auto it = sessions_.find(connection);
  return it == sessions_.end() ? nullptr : it->second.get();
}

// Null when the session is in no room. While it is not null, the session still holds one of the
// two member slots, so indexOf() gives 0 or 1.
ServerCore::Room* ServerCore::roomOf(const Session& s) {
  auto it = rooms_.find(s.roomId);
  return it == rooms_.end() ? nullptr : it->second.get();
}

void ServerCore::sendTo(uint64_t connection, const std::string& text) { out_.send(connection, netframe::frame(text)); }

void ServerCore::onOpen(uint64_t connection, const std::string& peer, double now) {
  auto s = std::make_unique<Session>(rules_.maxMessageBytes);
  s->id = connection;
  s->peer = peer;
  // The silence clock starts with the connection, so a client that never sends anything is closed
  // as well.
  s->lastHeard = now;
  s->rateWindowStart = now;
  sessions_[connection] = std::move(s);
  ++counters_.connections;
}

// Cuts the bytes into messages and handles them in order. One call may bring several messages or
// only part of one; the framer keeps an unfinished rest for the next call.
void ServerCore::onBytes(uint64_t connection, const char* data, size_t size, double now) {
  Session* s = session(connection);
  if (!s || s->closing) return;
  s->lastHeard = now;
  std::vector<std::string> messages;
  // Even when this is false, messages completed before the oversized one are in the list and are
  // handled first.
  const bool fits = s->framer.append(data, size, messages);
  for (const std::string& m : messages) {
    // Counts in windows of at least one second: if one opened at 10.0, a message at 10.9 still
    // counts in it and one at 11.0 opens the next. Heartbeats count too, because they are
    // recognised only in handle().
    if (now - s->rateWindowStart >= 1.0) {
      s->rateWindowStart = now;
      s->rateCount = 0;
    }
    if (++s->rateCount > rules_.maxMessagesPerSecond) {
      spdlog::warn("{}: more than {} messages a second; connection closed", s->name(), rules_.maxMessagesPerSecond);
      closeSession(*s, "message flood");
      return;
    }
    handle(*s, m, now);
    if (s->closing) return;
  }
  if (!fits) {
    spdlog::warn("{}: a message longer than {} bytes (or without its terminator); connection closed", s->name(),
                 rules_.maxMessageBytes);
    ++counters_.badMessages;
    closeSession(*s, "message too long");
  }
}

void ServerCore::onClosed(uint64_t connection, double now) {
  Session* s = session(connection);
  if (!s) return;
  // Has to come before the session is erased. tryMatch() uses the sessions of queued ids without a
  // null check, so an id must not stay in the queue after its session.
  leaveMatching(*s, "left", now);
  if (s->userId != kNoUser) {
    auto it = userConnection_.find(s->userId);
    // After a takeover the user's entry already names the newer connection. If user 7 moved from
    // connection 3 to 5, closing 3 must leave the entry for 5 alone.
    if (it != userConnection_.end() && it->second == connection) userConnection_.erase(it);
  }
  sessions_.erase(connection);
}

// Only marks the session and tells the output. The session itself stays in the map, so callers may
// go on using the reference or looping over sessions_.
void ServerCore::closeSession(Session& s, const std::string& why) {
  if (s.closing) return;
  s.closing = true;
  out_.close(s.id, why);  // the loop reports onClosed once the socket is gone
}

// For messages dropped without an answer. With a limit of 3, the first three are logged in full,
// the fourth gives a closing note, and later ones are just counted.
void ServerCore::bad(Session& s, const std::string& why, const std::string& text) {
  ++counters_.badMessages;
  if (s.badLogs < rules_.maxBadMessageLogs)
    spdlog::warn("{}: bad message dropped: {}: {}", s.name(), why, shown(text));
  else if (s.badLogs == rules_.maxBadMessageLogs)
    spdlog::warn("{}: more bad messages; no further lines for this connection", s.name());
  ++s.badLogs;
}

// For messages whose tag is known but whose content or timing is refused. It shares the log limit
// with bad().
void ServerCore::reject(Session& s, Tag tag, const std::string& why) {
  ++counters_.badMessages;
  if (s.badLogs++ < rules_.maxBadMessageLogs) spdlog::warn("{}: {} refused: {}", s.name(), CSParam::tagName(tag), why);
  // Tags the server answers get ParamError; the others are only dropped.
  switch (tag) {
    case Tag::Register: reply(s, [] { S2C_Register m; m.Code = static_cast<int32_t>(Code::ParamError); return m; }()); break;
    case Tag::Login: reply(s, [] { S2C_Login m; m.Code = static_cast<int32_t>(Code::ParamError); return m; }()); break;
    case Tag::Bag: reply(s, [] { S2C_Bag m; m.Code = static_cast<int32_t>(Code::ParamError); return m; }()); break;
    case Tag::EnterGameMode2: reply(s, S2CBaseData(Tag::EnterGameMode2, Code::ParamError)); break;
    case Tag::GetUserState: reply(s, S2CBaseData(Tag::GetUserState, Code::ParamError)); break;
    case Tag::EnterNextMap: reply(s, S2CBaseData(Tag::EnterNextMap, Code::ParamError)); break;
    default: break;
  }
}

// Clients name their own user id in most requests. This check keeps one from acting for another
// user, and has to pass before such a request changes anything.
bool ServerCore::speaksForSelf(Session& s, int32_t userId, Tag tag) {
  if (s.userId == kNoUser) {
    reject(s, tag, "not logged in");
    return false;
  }
  if (userId != s.userId) {
    reject(s, tag, "speaks for user " + std::to_string(userId));
    return false;
  }
  return true;
}

void ServerCore::handle(Session& s, const std::string& text, double now) {
  // A heartbeat needs no work here: onBytes() has already renewed lastHeard.
  if (text == netframe::kHeartBeatFlag) return;
  if (text.empty()) return bad(s, "empty message", text);
  nlohmann::json value;
  std::string error;
  if (!netjson::parseMessageJson(text, value, error)) return bad(s, error, text);
  // The message is read twice from the same JSON value: first only for its tag, then by read()
  // below as the full type that the tag calls for.
  C2SBaseData base;
  if (!readMessage(value, base, error)) return bad(s, error, text);
  const std::optional<Tag> tag = CSParam::tagFromName(base.Tag);
  if (!tag) return bad(s, "unknown Tag \"" + base.Tag + "\"", text);

  // From here on the tag is known, so a malformed body goes to reject(), which can answer the
  // client, instead of bad(), which only drops it.
  auto read = [&](auto& message) {
    if (readMessage(value, message, error)) return true;
    reject(s, *tag, error);
    return false;
  };
  switch (*tag) {
    case Tag::Login: {
      C2S_Login m;
      if (read(m)) onLogin(s, m);
      break;
    }
    case Tag::Register: {
      C2S_Register m;
      if (read(m)) onRegister(s, m);
      break;
    }
    case Tag::Bag: {
      C2S_Bag m;
      if (read(m) && speaksForSelf(s, m.UserId, *tag)) reply(s, S2C_Bag());  // no bag on this server
      break;
    }
    case Tag::EnterGameMode2: {
      C2S_EnterGameMode2 m;
      if (read(m) && speaksForSelf(s, m.UserId, *tag)) onEnterGameMode2(s, m, now);
      break;
    }
    case Tag::ExitMatchGameMode2: {
      C2S_ExitMatchGameMode2 m;
      if (read(m) && speaksForSelf(s, m.UserId, *tag)) {
        Room* r = roomOf(s);
        // Once the battle runs, cancelling the wait is too late: the player stays in the room.
        if (s.queued || (r && !r->started)) leaveMatching(s, "cancelled", now);
      }
      break;
    }
    case Tag::UserReady: {
      C2S_UserReady m;
      if (read(m) && speaksForSelf(s, m.UserId, *tag)) onUserReady(s, now);
      break;
    }
    case Tag::SubmitState: {
      C2S_SubmitState m;
      if (read(m) && speaksForSelf(s, m.UserId, *tag)) onSubmitState(s, m);
      break;
    }
    case Tag::GetUserState: {
      C2S_GetUserState m;
      // No speaksForSelf() here, as the request lists users to look up; onGetUserState() checks
      // the login itself.
      if (read(m)) onGetUserState(s, m);
      break;
    }
    case Tag::LeaveRoom: {
      C2S_LeaveRoom m;
      if (read(m) && speaksForSelf(s, m.UserId, *tag)) leaveMatching(s, "left the room", now);
      break;
    }
    case Tag::EnterNextMap: {
      C2S_EnterNextMap m;
      if (read(m) && speaksForSelf(s, m.UserId, *tag)) onEnterNextMap(s, now);
      break;
    }
    // Reached by tags that are known names but have no case above.
    default: bad(s, "the server does not take \"" + base.Tag + "\"", text); break;
  }
}

// ---- accounts -------------------------------------------------------------------------------

void ServerCore::onLogin(Session& s, const C2S_Login& m) {
  // One check at a time per connection, so a client cannot pile up slow hashing jobs, and each
  // answer belongs to a clear request.
  if (s.loginPending) return reject(s, Tag::Login, "a login is already being checked");
  s.loginPending = true;
  accounts_.submit({AccountWorker::Job::Kind::Login, s.id, m.Account, m.Password});
}

void ServerCore::onRegister(Session& s, const C2S_Register& m) {
  if (s.loginPending) return reject(s, Tag::Register, "a login is already being checked");
  s.loginPending = true;
  accounts_.submit({AccountWorker::Job::Kind::Register, s.id, m.Account, m.Password});
}

// Turns finished account checks into replies. The client may have gone in the meantime, so the
// session is looked up again by its connection id.
void ServerCore::collectAccounts(double now) {
  for (AccountWorker::Result& r : accounts_.take()) {
    Session* s = session(r.connection);
    if (!s || s->closing) continue;  // gone while its check ran
    s->loginPending = false;
    // Registering does not log the player in: the session's userId stays as it was, and the client
    // has to send a login next.
    if (r.kind == AccountWorker::Job::Kind::Register) {
      S2C_Register m;
      m.Code = r.outcome.code;
      m.UserId = r.outcome.userId;
      spdlog::info("{}: register \"{}\": code {}", s->name(), r.account, r.outcome.code);
      reply(*s, m);
      continue;
    }
    S2C_Login m;
    m.Code = r.outcome.code;
    if (r.outcome.code == static_cast<int32_t>(Code::Ok)) {
      // A second login as the same user takes over: the older connection goes.
      auto it = userConnection_.find(r.outcome.userId);
      if (it != userConnection_.end() && it->second != s->id)
        if (Session* old = session(it->second)) {
          spdlog::info("{}: logged in elsewhere ({}); closed", old->name(), s->peer);
          leaveMatching(*old, "logged in elsewhere", now);
          closeSession(*old, "logged in elsewhere");
        }
      // The same connection switches users. It leaves its room first, because the room recorded
      // the former user's id. A failed login does not get here and keeps the present user logged
      // in.
      if (s->userId != kNoUser && s->userId != r.outcome.userId) {
        leaveMatching(*s, "logged in as another user", now);
        userConnection_.erase(s->userId);
      }
      s->userId = r.outcome.userId;
      userConnection_[s->userId] = s->id;
      m.UserId = s->userId;
    }
    spdlog::info("{}: login \"{}\": code {}", s->name(), r.account, r.outcome.code);
    reply(*s, m);
  }
}

// ---- matching and rooms ---------------------------------------------------------------------

void ServerCore::onEnterGameMode2(Session& s, const C2S_EnterGameMode2& m, double now) {
  if (m.HeroId < 1 || m.HeroId > 4) return reject(s, Tag::EnterGameMode2, "no hero " + std::to_string(m.HeroId));
  // A player asking again has left whatever battle it was in (the game sends no leave message).
  leaveMatching(s, "asked for a new match", now);
  s.heroId = m.HeroId;
  s.queued = true;
  // leaveMatching() above removed any earlier entry, so an id stands in the queue once at most and
  // a player cannot be paired with itself.
  queue_.push_back(s.id);
  // Sent before tryMatch(), so the client gets this answer ahead of a possible match message.
  reply(s, S2C_EnterGameMode2());
  tryMatch(now);
}

// Pairs players in order of arrival. With connections 4, 9 and 12 waiting, 4 and 9 get a room and
// 12 stays in the queue.
void ServerCore::tryMatch(double now) {
  while (queue_.size() >= 2) {
    Session* a = session(queue_[0]);
    Session* b = session(queue_[1]);
    queue_.pop_front();
    queue_.pop_front();
    auto room = std::make_unique<Room>();
    room->id = ++nextRoomId_;
    Session* pair[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
      pair[i]->queued = false;
      pair[i]->roomId = room->id;
      room->member[i] = pair[i]->id;
      room->userId[i] = pair[i]->userId;
      room->heroId[i] = pair[i]->heroId;
    }
    room->startAt = now + rules_.startDelay;
    S2C_CanEnterGameMode2 m;
    // Both players get the same lists in the same order, so position i in one list belongs to
    // position i in the other.
    m.allUserId = {room->userId[0], room->userId[1]};
    m.allHeroId = {room->heroId[0], room->heroId[1]};
    for (Session* p : pair) reply(*p, m);
    spdlog::info("room {}: users {} and {} matched", room->id, room->userId[0], room->userId[1]);
    // Comes last, because the move leaves room empty.
    rooms_[room->id] = std::move(room);
  }
}

// Takes the player out of the queue and out of its room; it does nothing for one who is in
// neither, so it may be called at any time.
void ServerCore::leaveMatching(Session& s, const std::string& why, double) {
  if (s.queued) {
    queue_.erase(std::remove(queue_.begin(), queue_.end(), s.id), queue_.end());
    s.queued = false;
  }
  Room* r = roomOf(s);
  s.roomId = 0;
  if (!r) return;
  const int i = r->indexOf(s.id);
  // Other players' requests are not looked at again here. If the one who stays was already waiting
  // for the start or the next map, the timers in tick() move the room on.
  if (i >= 0) r->member[i] = 0;
  if (r->present() == 0) {
    spdlog::info("room {}: dropped, user {} {}", r->id, s.userId, why);
    // The id may still be listed in dirtyRooms_; tick() skips ids that no longer have a room.
    rooms_.erase(r->id);
    return;
  }
  // The one who stays plays on alone: the start and its map changes are answered for it alone.
  spdlog::info("room {}: dropped, user {} {}; user {} plays on alone", r->id, s.userId, why, r->userId[1 - i]);
}

// Brings the start forward once all players still present are ready. The start itself is sent by
// tick(), which also covers a player who never reports ready.
void ServerCore::onUserReady(Session& s, double now) {
  Room* r = roomOf(s);
  if (!r || r->started) return;
  // Both calls set the same flag, so reporting ready twice changes nothing.
  r->ready[r->indexOf(s.id)] = true;
  bool all = true;
  for (int i = 0; i < 2; ++i)
    if (r->member[i] != 0 && !r->ready[i]) all = false;
  if (all) r->startAt = std::min(r->startAt, now);
}

void ServerCore::startRoom(Room& r) {
  r.started = true;
  for (uint64_t c : r.member)
    if (c) sendTo(c, messageText(S2C_GameMode2Start()));
  spdlog::info("room {}: battle started", r.id);
}

// Keeps only the player's newest state; sending is left to tick(). Five submissions between two
// ticks therefore cost the other player one message.
void ServerCore::onSubmitState(Session& s, const C2S_SubmitState& m) {
  Room* r = roomOf(s);
  if (!r || !r->started) return reject(s, Tag::SubmitState, "no battle running");
  if (m.action < 0 || m.action > 4) return reject(s, Tag::SubmitState, "no action " + std::to_string(m.action));
  for (float v : {m.pos_x, m.pos_y, m.pos_z})
    if (std::fabs(v) > kMaxCoordinate) return reject(s, Tag::SubmitState, "position out of the world");
  const int i = r->indexOf(s.id);
  BroadcastStateData state = m.state();
  r->state[i] = state;
  r->hasState[i] = true;
  // A state equal to the last one relayed is not sent again.
  r->dirty[i] = !r->everRelayed[i] || !sameState(state, r->relayed[i]);
  // The flag keeps a room from being listed twice. If a player moves from x = 1 to 2 and back to 1
  // before the tick, dirty is cleared again while the room stays listed, and relay() then finds
  // nothing to send.
  if (r->dirty[i] && !r->queued) {
    r->queued = true;
    dirtyRooms_.push_back(r->id);
  }
}

void ServerCore::onGetUserState(Session& s, const C2S_GetUserState& m) {
  if (s.userId == kNoUser) return reject(s, Tag::GetUserState, "not logged in");
  if (m.userId_list.size() > kMaxGetUserStateIds) return reject(s, Tag::GetUserState, "too many user ids");
  S2C_GetUserState reply_;
  // Looks only in the caller's own room. Ids from elsewhere, or without a state so far, are left
  // out of the reply without an error.
  if (Room* r = roomOf(s))
    for (int32_t id : m.userId_list)
      for (int i = 0; i < 2; ++i)
        if (r->userId[i] == id && r->hasState[i]) reply_.list.push_back(r->state[i]);
  reply(s, reply_);
}

void ServerCore::onEnterNextMap(Session& s, double now) {
  Room* r = roomOf(s);
  if (!r || !r->started) return reject(s, Tag::EnterNextMap, "no battle running");
  // With a grace of 1 s and a change at 20.0, a request at 20.6 is ignored and one at 21.0 counts.
  // Without this, a late request from the second player would count towards skipping the new map.
  if (now - r->changedAt < rules_.nextMapGrace) return;  // a late request for the map just left
  const int i = r->indexOf(s.id);
  // Only the first request starts the wait; repeating it does not push the deadline back.
  if (!r->nextMapAsked[0] && !r->nextMapAsked[1]) r->firstAskAt = now;
  r->nextMapAsked[i] = true;
  bool all = true;
  for (int k = 0; k < 2; ++k)
    if (r->member[k] != 0 && !r->nextMapAsked[k]) all = false;
  // A player alone in the room gets the next map at once. With two, a missing second request is
  // covered by the timeout in tick().
  if (all) advanceMap(*r, now);
}

void ServerCore::advanceMap(Room& r, double now) {
  r.map += 1;
  // Cleared for the new map, or the next tick() would see an old request and advance again.
  r.nextMapAsked[0] = r.nextMapAsked[1] = false;
  r.changedAt = now;
  for (uint64_t c : r.member)
    if (c) sendTo(c, messageText(S2C_EnterNextMap()));
  spdlog::info("room {}: on to map {}", r.id, r.map);
}

// Sends the changed states of a room in one message. Both players get the same text, so each also
// receives its own state.
void ServerCore::relay(Room& r) {
  S2C_BroadcastState m;
  for (int i = 0; i < 2; ++i) {
    if (!r.dirty[i]) continue;
    r.dirty[i] = false;
    r.relayed[i] = r.state[i];
    r.everRelayed[i] = true;
    m.list.push_back(r.state[i]);
  }
  // Checked after the flags are cleared: with one player left there is nobody to inform, and the
  // states count as handled.
  if (m.list.empty() || r.present() < 2) return;
  const std::string text = messageText(m);
  for (uint64_t c : r.member)
    if (c) sendTo(c, text);
  counters_.statesRelayed += m.list.size();
}

// Does all the work that depends on time. The checks further down run at their own slower pace,
// however often this is called.
void ServerCore::tick(double now) {
  // Each tick relays only the rooms that got a new state since the last one.
  for (uint64_t id : dirtyRooms_) {
    auto it = rooms_.find(id);
    if (it == rooms_.end()) continue;
    // Reset here so that the next changed state can list the room again.
    it->second->queued = false;
    relay(*it->second);
  }
  dirtyRooms_.clear();
  // The slower timers: a start, a map change after its wait (a hundredth of a second is plenty).
  if (now - lastTimerCheck_ >= 0.01) {
    lastTimerCheck_ = now;
    // startRoom() and advanceMap() change the room but do not remove any, so looping over the map
    // stays valid.
    for (auto& [id, room] : rooms_) {
      Room& r = *room;
      if (!r.started) {
        if (now >= r.startAt) startRoom(r);
      } else if ((r.nextMapAsked[0] || r.nextMapAsked[1]) && now - r.firstAskAt >= rules_.nextMapWait) {
        advanceMap(r, now);
      }
    }
  }
  // Checked twice a second, so a silent client may stay about half a second past its limit.
  if (now - lastSilenceCheck_ >= 0.5) {
    lastSilenceCheck_ = now;
    for (auto& [id, s] : sessions_)
      if (!s->closing && now - s->lastHeard > rules_.silenceTimeout) {
        spdlog::info("{}: silent for {} s; connection closed", s->name(), rules_.silenceTimeout);
        closeSession(*s, "silent");
      }
  }
}

// The running totals come from counters_, while these four fields show what exists now, taken from
// the container sizes.
ServerCore::Stats ServerCore::stats() const {
  Stats st = counters_;
  st.connections = sessions_.size();
  st.loggedIn = userConnection_.size();
  st.queued = queue_.size();
  st.rooms = rooms_.size();
  return st;
}

}  // namespace gameserver
