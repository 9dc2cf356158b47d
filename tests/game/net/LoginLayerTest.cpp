// The login screen against a real HTTP list server and real TCP peers on loopback.
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "game/data/GameData.h"
#include "tests/game/net/NetTestSupport.h"
#include "tools/gameserver/GameServer.h"

namespace {

using fh::test::LoopbackPeer;

// Opens the real login prefab against a list built from entry() and steps the world until a
// connection, a toast or a user id shows the outcome. SetUp points NetSettings::serverListHost at
// the local ListServer before a test opens the screen, and a test sets the list's body before
// open() so that the first request gets it. The ports in the entries belong to loopback peers or
// to a running GameServer, so selecting an entry makes a real TCP connection. Results are read
// back from the scene, the toasts, UserData and Socket_C.
std::string entry(int id, int state, const std::string& name, int port) {
  return "{\"id\":" + std::to_string(id) + ",\"state\":" + std::to_string(state) + ",\"name\":\"" + name +
         "\",\"url\":\"\",\"ip\":\"127.0.0.1\",\"port\":" + std::to_string(port) + "}";
}

class LoginLayerTest : public net_test::NetTest {
protected:
  void SetUp() override {
    NetTest::SetUp();
    std::string error;
    ASSERT_TRUE(loadGameData(error)) << error;
    // toasts() looks only under this canvas and returns an empty list without it, so the toast
    // waits would time out.
    makeHighCanvas();
    NetSettings::serverListHost = list.host();
  }
  // Gives null when the prefab cannot be instantiated or has no LoginLayer on it.
  LoginLayer* open() {
    fh::Ref<fh::GameObject> obj = world->instantiate("Prefabs/Layers/LoginLayer");
    return obj ? obj->getComponent<LoginLayer>() : nullptr;
  }
  fh::Text* text(LoginLayer* login, const char* path) {
    fh::GameObject* o = login->gameObject().findChild(path);
    return o ? o->getComponent<fh::Text>() : nullptr;
  }
  std::string sprite(LoginLayer* login, const char* path) {
    fh::GameObject* o = login->gameObject().findChild(path);
    return o ? o->getComponent<fh::Image>()->sprite : "";
  }
  net_test::ListServer list;
};

TEST_F(LoginLayerTest, AStoredServerMissingFromTheListSelectsTheFirst) {
  LoopbackPeer first, second;
  list.body = "[" + entry(5, 1, "一区", first.port()) + "," + entry(6, 4, "二区", second.port()) + "]";
  // Neither entry has id 9, so the choice falls back to the first one, id 5.
  UserData::getInstance()->setCurUseServer(9);
  LoginLayer* login = open();
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(until([&] { return login->hasCurServer; }));
  EXPECT_FALSE(list.query.empty());  // every request carries the time
  EXPECT_EQ(login->curServerConfigData.id, 5);
  EXPECT_EQ(login->serverListContent->childCount(), 2u);
  EXPECT_EQ(text(login, "curServer/text_name")->getText(), "一区");
  EXPECT_EQ(text(login, "curServer/text_state")->getText(), "流畅");
  EXPECT_TRUE(first.accept());
  // The peer can accept before the client has handled its own connect result on the main thread,
  // so the toast may need further frames.
  ASSERT_TRUE(until([&] { return toasts().size() == 1; }));
  EXPECT_EQ(toasts()[0], "连接服务器成功");
}

TEST_F(LoginLayerTest, ChoosingAnotherServerWhileConnectedReconnectsThere) {
  LoopbackPeer first, second;
  list.body = "[" + entry(5, 2, "一区", first.port()) + "," + entry(6, 4, "二区", second.port()) + "]";
  UserData::getInstance()->setCurUseServer(5);
  LoginLayer* login = open();
  // The pointer is tested first because the reset before each test empties it.
  ASSERT_TRUE(until([&] { return Socket_C::s_Socket_C && Socket_C::s_Socket_C->m_isStart.load(); }));
  ASSERT_TRUE(first.accept());
  // State 2 gives this label. It is the text that must still be there after the switch to the
  // entry with state 4.
  EXPECT_EQ(text(login, "curServer/text_state")->getText(), "爆满");

  login->onClickChangeServer();
  EXPECT_TRUE(login->serverList->activeSelf());
  // Rows follow the order of the list, so index 1 is the entry with id 6 and the second peer's
  // port.
  login->serverListContent->children()[1]->getComponent<fh::Button>()->click();
  EXPECT_FALSE(login->serverList->activeSelf());
  // State 4: the sprite follows, the label keeps what it showed.
  EXPECT_EQ(sprite(login, "curServer/img_state"), "state_4");
  EXPECT_EQ(text(login, "curServer/text_state")->getText(), "爆满");
  EXPECT_TRUE(first.waitClosed());
  // The old connection's close event, on a later frame, connects to the new server.
  ASSERT_TRUE(until([&] { return Socket_C::s_Socket_C->m_isStart.load() && !login->isTryConnectServer; }));
  // Checks the target as well, since a started client alone could also mean a return to the first
  // server.
  EXPECT_EQ(Socket_C::s_Socket_C->m_ipPort, second.port());
  EXPECT_TRUE(second.accept());
}

// A list that cannot be read: each row is what the endpoint gives.
TEST_F(LoginLayerTest, AnUnusableListShowsTheToastAndConnectsNowhere) {
  struct Case {
    const char* what;
    std::string body;
    bool transportError;
  };
  const std::vector<Case> cases = {{"not JSON", "<html>503</html>", false},
                                   {"the JSON null", "null", false},
                                   {"an entry of the wrong type", R"([{"id":"one"}])", false},
                                   {"nothing listening", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.body = c.body;
    if (c.transportError) {
      // Gone at the end of this block, before the screen is opened, so the request finds no
      // listener on that port.
      LoopbackPeer gone;
      NetSettings::serverListHost = "http://127.0.0.1:" + std::to_string(gone.port());
    }
    LoginLayer* login = open();
    // The wait compares with this count, so it needs a toast beyond those already on the canvas.
    const size_t before = toasts().size();
    ASSERT_TRUE(until([&] { return toasts().size() > before; }, 20.0));
    EXPECT_EQ(toasts().back(), "服务器配置表获取失败");
    EXPECT_FALSE(login->curServer->activeSelf());
    EXPECT_FALSE(Socket_C::s_Socket_C->m_isStart);
    // Each row opens its own screen; this one is removed first so that it cannot add toasts to the
    // next row.
    fh::GameObject::destroy(&login->gameObject());
    ASSERT_TRUE(until([&] { return toasts().empty(); }));  // the toast floats away within 1 s
    // Undoes the transport row's change, so a row added after it would reach the list server
    // again.
    NetSettings::serverListHost = list.host();
  }
}

TEST_F(LoginLayerTest, TheLoginButtonChecksOnlyForEmptyFields) {
  LoginLayer* login = open();
  world->step();
  // With both fields empty the check stops at the phone number. The second click has a phone
  // number but no code, so each click adds exactly one toast.
  login->onClickLogin();
  login->text_login_phone->setText("13800000000");
  login->onClickLogin();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"请输入手机号", "请输入验证码"}));
}

// The real game server: a refused login, a reply with another code, and a successful one.
TEST_F(LoginLayerTest, LoginRepliesFromTheServer) {
  gameserver::ServerOptions options;
  // Port 0 lets the system pick a free port. The real number is known only after start(), which is
  // why the list body is built after it.
  options.tcpPort = 0;
  options.httpPort = -1;
  options.bindAddress = "127.0.0.1";
  // Kept in this world's data directory, so the account has to be registered below before a login
  // can succeed.
  options.database = (world->dataDir() / "accounts.sqlite").string();
  options.passwordCost = gameserver::AccountStore::Cost::Fast;
  gameserver::GameServer server(options);
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  list.body = "[" + entry(3, 1, "一区", server.tcpPort()) + "]";

  LoginLayer* login = open();
  ASSERT_TRUE(until([&] { return Socket_C::s_Socket_C->m_isStart.load(); }));
  Socket_C* socket = Socket_C::s_Socket_C.get();
  // The account is created directly over the socket, without the screen's fields or button.
  C2S_Register reg;
  reg.Account = "13800000000";
  reg.Password = "2468";
  socket->Send(reg, false);
  // The login screen has no case for a Register reply and logs it as unknown. That line, with Code
  // 0, is the sign that the account exists before the logins start.
  ASSERT_TRUE(until([&] { return logged("未知tag，不予处理：{\"Code\":0,\"Tag\":\"Register\""); }));

  login->text_login_phone->setText("13800000000");
  // Differs from the registered 2468, so the server refuses the login and the user id stays 0.
  login->text_login_code->setText("1111");
  login->onClickLogin();
  ASSERT_TRUE(until([&] { return !toasts().empty() && toasts().back() == "账号或密码不正确"; }));
  EXPECT_EQ(UserData::getInstance()->getUserId(), 0);

  // Code 2 on a login reply changes nothing on screen.
  const size_t shown = toasts().size();
  // Goes straight to the handler, past the dispatcher. The UserId of 77 is there to show that it
  // is not stored when the code is 2.
  login->onNetEvent(R"({"Tag":"Login","Code":2,"UserId":77})");
  EXPECT_EQ(toasts().size(), shown);
  EXPECT_EQ(UserData::getInstance()->getUserId(), 0);

  login->text_login_code->setText("2468");
  login->onClickLogin();
  ASSERT_TRUE(until([&] { return UserData::getInstance()->getUserId() != 0; }));
  EXPECT_EQ(toasts().back(), "登录成功");
  // The id of the list entry, 3, is stored once the login succeeds.
  EXPECT_EQ(UserData::getInstance()->getCurUseServer(), 3);
  EXPECT_EQ(fh::KeyValueStore::shared().getString("account", ""), "13800000000");
  // The code lives in the credential store only.
  EXPECT_FALSE(fh::KeyValueStore::shared().hasKey("password"));
  EXPECT_EQ(fh::CredentialStore::shared().load(UserData::kPasswordCredential).value_or(""), "2468");
  // The log has not been cleared in this test, so the search covers the registration as well as
  // the logins.
  for (const std::string& line : world->log().lines()) EXPECT_EQ(line.find("2468"), std::string::npos) << line;
  // Gives the screen a frame to be removed before the check.
  world->step();
  EXPECT_FALSE(LoginLayer::s_instance);
}

}  // namespace
