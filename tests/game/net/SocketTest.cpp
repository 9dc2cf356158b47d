// The TCP client against a real peer on loopback: framing across reads, one message a frame,
// the connection's states, the heartbeat, and a peer that never ends its message.
#include <sys/socket.h>

#include "tests/game/net/NetTestSupport.h"

namespace {

using net_test::NetTest;
using fh::test::LoopbackPeer;

// Runs a client against a loopback peer that SetUp has already connected. Bytes written by the
// peer are read, cut at \x01 and handed to the receive handler on the world's frames, where the
// fixture records them in received; closes and connects record the other events. Reads do not keep
// time with the frames, so tests wait with until before they check a result, and step a few more
// frames to show that nothing else follows. Tests that need their own peer, or no connection, use
// NetTest directly.
class SocketTest : public NetTest {
protected:
  void SetUp() override {
    NetTest::SetUp();
    ASSERT_TRUE(peer.listening());
    socket = recordingClient();
    ASSERT_TRUE(connect(socket, peer));
  }
  // The peer's bytes as one read of the client, then the frames that follow.
  void writeOneRead(const std::string& bytes) {
    // Taken before the write, because the bytes may be read before the next statement runs; a
    // count taken later could already include them, and the wait would never end well.
    const int reads = socket->readCount();
    peer.write(bytes);
    ASSERT_TRUE(until([&] { return socket->readCount() > reads; }));
  }
  LoopbackPeer peer;
  Socket_C* socket = nullptr;
};

TEST_F(SocketTest, TwoMessagesInOneReadArriveInTwoFramesInOrder) {
  const int reads = socket->readCount();
  // The recording handler is kept so that it can be put back once both messages are waiting.
  auto record = socket->m_onSocketEvent_Receive;
  socket->m_onSocketEvent_Receive = nullptr;  // without a handler messages wait in the list
  peer.write("{\"Tag\":\"A\"}\x01{\"Tag\":\"B\"}\x01");
  ASSERT_TRUE(until([&] { return socket->pendingMessageCount() == 2; }));
  // One more read for two messages proves that they came in together, so the frame-by-frame
  // delivery below is the client's doing and not the network's.
  EXPECT_EQ(socket->readCount(), reads + 1);
  socket->m_onSocketEvent_Receive = record;
  world->step();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], "{\"Tag\":\"A\"}");
  world->step();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1], "{\"Tag\":\"B\"}");
}

// The cutting over several reads: each row is the reads, and the messages they give.
TEST_F(SocketTest, MessagesCutAcrossReads) {
  struct Case {
    const char* what;
    std::vector<std::string> reads;
    std::vector<std::string> messages;
  };
  // In the second row the three bytes of one UTF-8 character (E4 B8 AD) fall into two reads, so
  // the pieces must be joined as bytes before anything treats them as text.
  const std::vector<Case> cases = {
      {"split over three reads", {"{\"Tag\":", "\"Login\",\"Co", "de\":0}\x01"}, {"{\"Tag\":\"Login\",\"Code\":0}"}},
      {"a Chinese character across two reads", {"{\"name\":\"\xE4\xB8", "\xAD\xE6\x96\x87\"}\x01"}, {"{\"name\":\"中文\"}"}},
      {"no terminator keeps the bytes", {"abc", "def\x01"}, {"abcdef"}},
      {"two terminators give an empty message", {"x\x01\x01"}, {"x", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    received.clear();
    // Sends every piece but the last, each as its own read. None of them holds a terminator, so
    // the three frames after each must deliver nothing.
    for (size_t i = 0; i + 1 < c.reads.size(); ++i) {
      writeOneRead(c.reads[i]);
      world->step(3);
      EXPECT_TRUE(received.empty()) << "delivered before its terminator";
    }
    peer.write(c.reads.back());
    ASSERT_TRUE(until([&] { return received.size() == c.messages.size(); }));
    EXPECT_EQ(received, c.messages);
  }
}

TEST_F(SocketTest, StartWhileConnectedIsRefusedAndStopWhileIdleIsLogged) {
  // SetUp has already connected this client, so a second Start returns false at once and leaves
  // the running connection alone, as the Stop below shows by still having one to end.
  EXPECT_FALSE(socket->Start("127.0.0.1", "", peer.port()));
  EXPECT_TRUE(logged("Socket_C----连接服务器失败，因为当前已经连接  127.0.0.1  " + std::to_string(peer.port())));

  socket->Stop();
  EXPECT_TRUE(logged("Socket_C----主动与服务器断开连接"));
  EXPECT_TRUE(peer.waitClosed());
  // The reader's end comes to the main thread as the close event.
  ASSERT_TRUE(until([&] { return closes == 1; }));
  EXPECT_FALSE(socket->m_isStart);

  socket->Stop();
  EXPECT_TRUE(logged("Socket_C----主动与服务器断开连接失败，因为当前已经断开"));
  // The second Stop had no connection to end, so the count must still be 1 after several frames.
  world->step(5);
  EXPECT_EQ(closes, 1);
}

TEST_F(SocketTest, ThePeerClosingRaisesOneCloseEvent) {
  peer.closeClient();
  ASSERT_TRUE(until([&] { return closes == 1; }));
  EXPECT_TRUE(logged("Socket_C----与服务端断开连接"));
  EXPECT_FALSE(socket->m_isStart);
  world->step(5);
  EXPECT_EQ(closes, 1);
}

TEST_F(SocketTest, AMessageThatNeverEndsClosesTheConnectionAtTheCap) {
  // Ten bytes over the cap without one terminator: no message can be cut from them, so the pending
  // bytes just grow until the client gives up.
  peer.write(std::string(Socket_C::kMaxPendingBytes + 10, 'x'));
  ASSERT_TRUE(until([&] { return closes == 1; }));
  EXPECT_TRUE(logged("仍没有结束符，断开连接"));
  EXPECT_FALSE(socket->m_isStart);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(peer.waitClosed());
}

TEST_F(SocketTest, SendWritesCompactJsonAndTheTerminator) {
  C2S_EnterNextMap message;
  message.UserId = 9;
  socket->Send(message, false);
  const std::string expected = "{\"Tag\":\"EnterNextMap\",\"UserId\":9}\x01";
  // The expected size includes the terminator, so a message sent without it would come back one
  // byte short.
  EXPECT_EQ(peer.read(expected.size()), expected);
}

TEST_F(SocketTest, TheHeartbeatGoesEveryTwoSecondsAndIsNotCounted) {
  auto* panel = world->create("DebugLayer")->addComponent<DebugLayer>();
  ASSERT_EQ(DebugLayer::s_instance.get(), panel);
  socket->StartHeartBeat();
  // The beat is plain text and not JSON, but it ends with the same terminator as a message.
  const std::string beat = std::string("*HeartBeat*") + '\x01';
  world->step(119);  // 1.98 s
  // Nothing is due yet, so this read is expected to time out and is given just 0.05 s. The next
  // frame is the 120th, which completes the two seconds.
  EXPECT_EQ(peer.read(1, 0.05), "");
  world->step(1);
  EXPECT_EQ(peer.read(beat.size()), beat);
  world->runFor(2.0f);
  EXPECT_EQ(peer.read(beat.size()), beat);
  // Two beats have gone out by now and the counter has not moved, while the one ordinary message
  // below raises it to 1.
  EXPECT_EQ(panel->reqCount, 0);

  C2S_Bag bag;
  socket->Send(bag, false);
  EXPECT_EQ(panel->reqCount, 1);
  socket->StopHeartBeat();
}

// A connection's success starts the heartbeat only in the online mode.
TEST_F(NetTest, TheHeartbeatStartsOnConnectOnlyOnline) {
  for (bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "as shipped");
    NetSettings::isOnline = online;
    LoopbackPeer peer;
    Socket_C* socket = recordingClient();
    // The fixture's records outlive a pass of the loop, so the earlier result is removed before
    // the next connection.
    connects.clear();
    ASSERT_TRUE(connect(socket, peer));
    // Slightly more than the two-second interval, so one beat is due if the heartbeat is running.
    world->runFor(2.1f);
    // An empty read means that no byte came in time. The online pass may wait up to 5 s for its
    // beat; the other expects silence and waits 0.1 s.
    EXPECT_EQ(peer.read(1, online ? 5.0 : 0.1).empty(), !online);
    EXPECT_EQ(socket->isInvoking("OnInvokeHeartBeat"), online);
    socket->StopHeartBeat();
    socket->Stop();
    ASSERT_TRUE(until([&] { return !socket->m_isStart; }));
    world->step(2);
  }
}

TEST_F(NetTest, TheSocketFamilyFollowsTheAddress) {
  struct Case {
    const char* address;
    int family;
  };
  for (const Case& c : {Case{"::1", AF_INET6}, Case{"127.0.0.1", AF_INET}}) {
    SCOPED_TRACE(c.address);
    LoopbackPeer peer(c.address);
    ASSERT_TRUE(peer.listening()) << "no " << c.address << " on this machine";
    Socket_C* socket = recordingClient();
    connects.clear();
    ASSERT_TRUE(connect(socket, peer, c.address));
    EXPECT_EQ(socket->addressFamily(), c.family);
    EXPECT_TRUE(logged(std::string("Socket_C----ip = ") + c.address + "    port = " + std::to_string(peer.port())));
    socket->Stop();
    ASSERT_TRUE(until([&] { return !socket->m_isStart && closes > 0; }));
    // Set back so that the next pass waits for its own close event and is not satisfied by this
    // one.
    closes = 0;
  }
}

TEST_F(NetTest, AFailedConnectReachesTheHandlerAsFalse) {
  int port = 0;
  {
    LoopbackPeer gone;  // a port that was free a moment ago and is closed now
    // The port number outlives the peer, which is destroyed at the end of this block, before Start
    // is called.
    port = gone.port();
  }
  Socket_C* socket = recordingClient();
  // True means only that the attempt has begun. The failure comes later through the connect
  // handler, hence the wait.
  EXPECT_TRUE(socket->Start("127.0.0.1", "", port));
  ASSERT_TRUE(until([&] { return !connects.empty(); }));
  EXPECT_FALSE(connects[0]);
  EXPECT_TRUE(logged("Socket_C----连接服务器失败："));
  // Not an address at all: at once, on the main thread.
  connects.clear();
  EXPECT_TRUE(socket->Start("no.such.address", "", port));
  // No waiting here: the handler has already run, exactly once, by the time Start returns.
  ASSERT_EQ(connects.size(), 1u);
  EXPECT_FALSE(connects[0]);
}

TEST_F(NetTest, SendWhileDisconnectedIsDroppedWithoutTheOverlay) {
  world->instantiate("Prefabs/Commons/NetLoading");
  world->step();
  // The overlay has to exist, or the check that it stays hidden would have nothing to look at.
  ASSERT_TRUE(NetLoading::s_instance);
  Socket_C* socket = recordingClient();
  C2S_Login login;
  login.Account = "13800000000";
  login.Password = "secret-code";
  // The true asks for the loading overlay, which must not appear when nothing could be sent, as no
  // answer would come to take it away.
  socket->Send(login, true);
  EXPECT_FALSE(NetLoading::s_instance->gameObject().activeSelf());
  EXPECT_TRUE(logged("Socket_C----发送消息失败：已经与服务端断开"));
  for (const std::string& line : world->log().lines()) EXPECT_EQ(line.find("secret-code"), std::string::npos) << line;
}

TEST_F(SocketTest, TheSendLogMasksThePassword) {
  socket->isShowLog = true;
  C2S_Login login;
  login.Account = "13800000000";
  login.Password = "secret-code";
  socket->Send(login, false);
  EXPECT_TRUE(logged("Socket_C----发送给服务端消息："));
  EXPECT_TRUE(logged("\"Password\":\"***\""));
  for (const std::string& line : world->log().lines()) EXPECT_EQ(line.find("secret-code"), std::string::npos) << line;
  // The server still gets the code itself.
  EXPECT_NE(peer.read(60).find("secret-code"), std::string::npos);
}

}  // namespace
