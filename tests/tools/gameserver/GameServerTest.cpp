// The game server on loopback with real clients (plain blocking sockets speaking the framing):
// accounts, what it refuses, matching, the start, the relay, the map change, leaving and silence.

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <sstream>

#include "game/net/protocol/Messages.h"
#include "game/net/protocol/ServerConfigData.h"
#include "support/harness.h"
#include "support/protocol_client.h"
#include "tools/gameserver/GameServer.h"

namespace {

using fh::test::ProtocolClient;

// Each test gets its own server and account database in a temporary folder. start() must come
// before client(), which reads the port from the server.
class GameServerTest : public ::testing::Test {
protected:
  void start(gameserver::ServerRules rules = {}) {
    gameserver::ServerOptions o;
    // Port 0 lets the system pick a free port, so the real numbers have to come from tcpPort() and
    // httpPort().
    o.tcpPort = 0;
    o.httpPort = 0;
    o.database = (dir.path() / "accounts.sqlite").string();
    o.passwordCost = gameserver::AccountStore::Cost::Fast;
    o.rules = rules;
    server = std::make_unique<gameserver::GameServer>(o);
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
  }
  std::unique_ptr<ProtocolClient> client(const std::string& address = "127.0.0.1") {
    auto c = std::make_unique<ProtocolClient>(address, server->tcpPort());
    EXPECT_TRUE(c->ok()) << address;
    return c;
  }
  // Two logged-in clients (IPv4 and IPv6) matched into a room whose battle has started.
  void startRoom(ProtocolClient& a, ProtocolClient& b, int32_t& ua, int32_t& ub) {
    ua = a.login("a", "pa");
    ub = b.login("b", "pb");
    C2S_EnterGameMode2 ea;
    ea.UserId = ua;
    ea.HeroId = 2;
    a.send(ea);
    // Taking a's reply before b enters fixes the order of entry, and with it the lists {ua, ub}
    // and {2, 4} that both clients are shown below.
    EXPECT_EQ(a.reply<S2C_EnterGameMode2>().Code, 0);
    C2S_EnterGameMode2 eb;
    eb.UserId = ub;
    eb.HeroId = 4;
    b.send(eb);
    EXPECT_EQ(b.reply<S2C_EnterGameMode2>().Code, 0);
    for (ProtocolClient* c : {&a, &b}) {
      S2C_CanEnterGameMode2 m = c->reply<S2C_CanEnterGameMode2>();
      EXPECT_EQ(m.allUserId, (std::vector<int32_t>{ua, ub}));
      EXPECT_EQ(m.allHeroId, (std::vector<int32_t>{2, 4}));
    }
    // Takes the start message out of the way, so that the caller's next read is not answered by
    // it.
    for (ProtocolClient* c : {&a, &b}) EXPECT_EQ(c->reply<S2C_GameMode2Start>().Tag, "GameMode2Start");
  }
  // Declared before server and so destroyed after it: the database's folder outlives the server.
  fh::test::TempDir dir;
  std::unique_ptr<gameserver::GameServer> server;
};

// Short waits for tests with a room. nextMapWait has to stay well above the 0.1 for which the
// relay test expects silence with one player at the portal, and below the 2.0 it then allows.
gameserver::ServerRules quickRules() {
  gameserver::ServerRules r;
  r.startDelay = 0.05;
  r.nextMapWait = 0.3;
  r.nextMapGrace = 0;
  return r;
}

TEST_F(GameServerTest, AccountsKeepStableIdsAndOnlyHashes) {
  start();
  auto c = client();
  const int32_t id = c->login("13800000000", "secret-code");
  EXPECT_GT(id, 0);
  C2S_Register again;
  again.Account = "13800000000";
  again.Password = "other";
  c->send(again);
  EXPECT_EQ(c->reply<S2C_Register>().Code, static_cast<int>(CSParam::CodeType::RegisterFail_Exist));
  // A failed login comes back as the negated code, so it cannot be mistaken for an id, which is
  // positive. A wrong password, an unknown account and empty fields give the same code.
  EXPECT_EQ(c->login("13800000000", "wrong", false), -static_cast<int>(CSParam::CodeType::LoginFail));
  EXPECT_EQ(c->login("nobody", "x", false), -static_cast<int>(CSParam::CodeType::LoginFail));
  EXPECT_EQ(c->login("", "", false), -static_cast<int>(CSParam::CodeType::LoginFail));
  auto later = client("::1");
  EXPECT_EQ(later->login("13800000000", "secret-code", false), id);
  server.reset();
  std::stringstream bytes;
  // SQLite normally removes the -wal file on a clean close, so it can be absent. It comes last
  // because inserting an empty buffer sets failbit on bytes, after which a further insert would
  // add nothing.
  for (const char* file : {"accounts.sqlite", "accounts.sqlite-wal"}) {
    std::ifstream db(dir.path() / file, std::ios::binary);
    bytes << db.rdbuf();
  }
  EXPECT_EQ(bytes.str().find("secret-code"), std::string::npos);
  EXPECT_NE(bytes.str().find("$argon2"), std::string::npos);
}

// What a client may not do: each row is one message, and the reply it gets ("" for none).
TEST_F(GameServerTest, WhatAClientMayNotSay) {
  start();
  auto stranger = client();
  C2S_EnterGameMode2 early;
  early.UserId = 1;
  stranger->send(early);
  EXPECT_EQ(stranger->reply<S2CBaseData>().Code, static_cast<int>(CSParam::CodeType::ParamError));

  auto c = client();
  const int32_t me = c->login("me", "pw");
  const std::string param = R"("Code":3)";
  struct Case {
    std::string text;
    std::string reply;
  };
  // The first rows name another user, hero 99 and an id sent as a string; the next two come from a
  // client that is in no room. Refused requests get a code, while a stray state, unknown tags and
  // unreadable text are dropped in silence.
  const std::vector<Case> cases = {
      {R"({"Tag":"EnterGameMode2","UserId":)" + std::to_string(me + 1) + R"(,"HeroId":2})", param},
      {R"({"Tag":"EnterGameMode2","UserId":)" + std::to_string(me) + R"(,"HeroId":99})", param},
      {R"({"Tag":"EnterGameMode2","UserId":")" + std::to_string(me) + R"("})", param},
      {R"({"Tag":"EnterNextMap","UserId":)" + std::to_string(me) + "}", param},
      {R"({"Tag":"SubmitState","UserId":)" + std::to_string(me) + R"(,"pos_x":1})", ""},
      {R"({"Tag":"Teleport","UserId":1})", ""},
      {R"({"Tag":7})", ""},
      {"not json", ""},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", ""},
      {R"({"Tag":"GetUserState","userId_list":[1,2,3,4,5,6,7,8,9]})", param},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    c->raw(netframe::frame(k.text));
    // The rows share one connection, so an unexpected reply has to be caught here and not by the
    // next row. Silent rows use a short wait because they sit it out in full.
    const std::string got = c->next(k.reply.empty() ? 0.15 : 5.0);
    if (k.reply.empty()) EXPECT_EQ(got, "");
    else EXPECT_NE(got.find(k.reply), std::string::npos) << got;
  }
  // Still connected and still itself.
  C2S_Bag bag;
  bag.UserId = me;
  c->send(bag);
  EXPECT_EQ(c->reply<S2C_Bag>().Code, 0);
}

TEST_F(GameServerTest, ARoomStartsRelaysAndChangesMapsTogether) {
  start(quickRules());
  auto a = client(), b = client("::1");
  int32_t ua = 0, ub = 0;
  startRoom(*a, *b, ua, ub);

  C2S_SubmitState s;
  s.UserId = ua;
  s.action = 1;
  s.pos_x = 2.5f;
  s.pos_z = -1;
  s.rotate_y = 90;
  a->send(s);
  // The sender gets its own state back as well, and the list has one entry because b has sent no
  // state yet.
  for (ProtocolClient* c : {a.get(), b.get()}) {
    S2C_BroadcastState m = c->reply<S2C_BroadcastState>();
    ASSERT_EQ(m.list.size(), 1u);
    EXPECT_EQ(m.list[0].UserId, ua);
    EXPECT_FLOAT_EQ(m.list[0].pos_x, 2.5f);
  }
  a->send(s);  // the same state again is not relayed twice
  EXPECT_EQ(b->next(0.1), "");
  C2S_GetUserState ask;
  // An id the server does not know is left out of the answer and does not turn it into an error.
  ask.userId_list = {ua, 424242};
  b->send(ask);
  S2C_GetUserState known = b->reply<S2C_GetUserState>();
  ASSERT_EQ(known.list.size(), 1u);
  EXPECT_EQ(known.list[0].UserId, ua);

  // Both at the portal: the map changes at once, for both.
  C2S_EnterNextMap na, nb;
  na.UserId = ua;
  nb.UserId = ub;
  a->send(na);
  b->send(nb);
  for (ProtocolClient* c : {a.get(), b.get()}) EXPECT_EQ(c->reply<S2C_EnterNextMap>(1.0).Tag, "EnterNextMap");
  // One at the portal: the map changes after the wait.
  a->send(na);
  EXPECT_EQ(b->next(0.1), "");
  for (ProtocolClient* c : {a.get(), b.get()}) EXPECT_EQ(c->reply<S2C_EnterNextMap>(2.0).Tag, "EnterNextMap");

  // One leaves: the room ends, the other plays on alone and its portal answers at once.
  a->close();
  b->send(nb);
  EXPECT_EQ(b->reply<S2C_EnterNextMap>(1.0).Tag, "EnterNextMap");
}

TEST_F(GameServerTest, ABadClientIsClosedWithoutDisturbingAnotherRoom) {
  start(quickRules());
  auto a = client(), b = client();
  int32_t ua = 0, ub = 0;
  startRoom(*a, *b, ua, ub);
  auto bad = client();
  bad->login("bad", "pw");
  bad->raw(std::string(20000, 'x'));  // never ends its message
  EXPECT_EQ(bad->next(), "<closed>");
  auto flood = client();
  std::string many;
  // Each frame is a valid heartbeat, so it is the amount sent at once, not the content, that gets
  // this client closed.
  for (int i = 0; i < 400; ++i) many += netframe::frame(netframe::kHeartBeatFlag);
  flood->raw(many);
  EXPECT_EQ(flood->next(), "<closed>");

  C2S_SubmitState s;
  s.UserId = ua;
  s.pos_x = 7;
  a->send(s);
  EXPECT_FLOAT_EQ(b->reply<S2C_BroadcastState>().list.at(0).pos_x, 7.0f);
}

TEST_F(GameServerTest, ASilentClientIsClosedAndHeartbeatsKeepOneOpen) {
  gameserver::ServerRules rules;
  rules.silenceTimeout = 0.4;
  start(rules);
  auto silent = client(), beating = client();
  // Eight rounds of 0.1 take about 0.8, twice the timeout, so the beating client would be closed
  // by now if heartbeats did not count. The empty result also shows that a heartbeat gets no
  // reply.
  for (int i = 0; i < 8; ++i) {
    beating->raw(netframe::frame(netframe::kHeartBeatFlag));
    EXPECT_EQ(beating->next(0.1), "");
  }
  EXPECT_EQ(silent->next(1.0), "<closed>");
  EXPECT_EQ(beating->next(0.05), "");
}

TEST_F(GameServerTest, TheListIsServedOverHttp) {
  start();
  httplib::Client http("127.0.0.1", server->httpPort());
  auto res = http.Get("/ServerConfig.json?2024-05-01%2013:05:09.042");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  std::vector<ServerConfigData> list;
  std::string error;
  ASSERT_TRUE(readServerList(res->body, list, error)) << error;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].ip, "127.0.0.1");
  // The list must carry the port chosen at start, not the 0 that was asked for.
  EXPECT_EQ(list[0].port, server->tcpPort());
  EXPECT_EQ(list[0].state, 1);
}

}  // namespace
