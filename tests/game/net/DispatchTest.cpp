// Routing of received messages by their Tag to the three listeners, the waiting overlay, the debug
// counter, and bad data.
#include "game/net/SocketEvent_C.h"
#include "tests/game/net/NetTestSupport.h"

namespace {

// Hands raw message text straight to SocketEvent_C::OnReceive, with no socket in between, and
// checks where it ends up. After the base SetUp has emptied the process-wide listener list, SetUp
// registers a recorder for each of the three event names, and a delivery lands in `got` as the
// name and the text. The tests read `got` and the world's log, or register their own listeners
// over the recorders.
class DispatchTest : public net_test::NetTest {
protected:
  void SetUp() override {
    NetTest::SetUp();
    for (NetEventName name : {NetEventName::LoginLayer, NetEventName::MainLayer, NetEventName::GameLayer})
      NetEventManager::addEvent(name, [this, name](const std::string& data) { got.emplace_back(name, data); });
  }
  std::vector<std::pair<NetEventName, std::string>> got;
};

TEST_F(DispatchTest, EachTagReachesItsListener) {
  struct Case {
    const char* tag;
    // Compared with the NetEventName cast to int, so reordering that enum breaks this table.
    int listener;  // -1: none
  };
  const std::vector<Case> cases = {
      {"Login", 0},          {"Register", 0},      {"Bag", 1},          {"EnterGameMode2", 1},
      {"CanEnterGameMode2", 1}, {"GameMode2Start", 2}, {"BroadcastState", 2}, {"GetUserState", 2},
      {"EnterNextMap", 2},   {"UserReady", -1},    {"SubmitState", -1}, {"Chat", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    got.clear();
    world->log().clear();
    const std::string text = std::string(R"({"Tag":")") + c.tag + R"(","Code":0})";
    SocketEvent_C::OnReceive(text);
    if (c.listener < 0) {
      EXPECT_TRUE(got.empty());
      EXPECT_TRUE(logged("未知tag，不予处理：" + text));
    } else {
      // An assert, because the next lines read got[0].
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(static_cast<int>(got[0].first), c.listener);
      EXPECT_EQ(got[0].second, text);  // the text unchanged
    }
  }
}

TEST_F(DispatchTest, BadDataIsLoggedAndDropped) {
  // The rows fail for different reasons: some do not parse, such as the last with its closing
  // brace missing; "null" and "[1]" parse but are no objects; the others lack a Tag or have a
  // number there.
  for (const char* text : {"null", "", "not json", "[1]", R"({"Code":0})", R"({"Tag":7})", "{\"Tag\":\"Login\""}) {
    SCOPED_TRACE(text);
    // Every row expects the same prefix, so a line left by the row before would let this one pass.
    world->log().clear();
    SocketEvent_C::OnReceive(text);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(logged("服务端传的数据异常：")) << text;
  }
  // A listener that throws is caught the same way.
  NetEventManager::addEvent(NetEventName::GameLayer, [](const std::string&) { throw std::runtime_error("boom"); });
  world->log().clear();
  SocketEvent_C::OnReceive(R"({"Tag":"EnterNextMap","Code":0})");
  EXPECT_TRUE(logged("服务端传的数据异常：boom内容："));
}

TEST_F(DispatchTest, EveryMessageHidesTheOverlayAndCounts) {
  world->instantiate("Prefabs/Commons/NetLoading");
  world->step();
  auto* panel = world->create("DebugLayer")->addComponent<DebugLayer>();
  for (const char* text : {R"({"Tag":"Chat"})", "null", R"({"Tag":"Login","Code":1})"}) {
    // The message before hid the overlay, so it is shown again for each row.
    NetLoading::s_instance->show();
    SocketEvent_C::OnReceive(text);
    EXPECT_FALSE(NetLoading::s_instance->gameObject().activeSelf()) << text;
  }
  // One count per message: the tag without a listener, the bad data and the routed login each add
  // one.
  EXPECT_EQ(panel->backCount, 3);
}

TEST_F(DispatchTest, ALaterRegistrationReplacesTheListener) {
  int second = 0;
  NetEventManager::addEvent(NetEventName::MainLayer, [&](const std::string&) { ++second; });
  // Still three after a fourth addEvent: the name is the key, and the recorder from SetUp is gone,
  // which is why `got` stays empty below.
  EXPECT_EQ(NetEventManager::eventList.size(), 3u);
  SocketEvent_C::OnReceive(R"({"Tag":"Bag","Code":0})");
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(got.empty());
  // A name nobody registered drops the message silently.
  NetEventManager::eventList.clear();
  SocketEvent_C::OnReceive(R"({"Tag":"Bag","Code":0})");
  EXPECT_EQ(second, 1);
}

}  // namespace
