/*
 * Drives the login screen from the fetched server list to the main menu. Creating the layer
 * installs its message listener and the socket handlers and then requests the list; the answer
 * fills the entries and picks a server, which starts a TCP connection. Choosing a server while
 * connected goes through a stop, the close event and connectServer, with isTryConnectServer
 * carrying the intent across that gap. The login click sends the two fields, and the reply comes
 * back through onNetEvent, which stores the profile and ends in loginSuccess. The offline button
 * goes straight to loginSuccess.
 */
#include "game/net/LoginLayer.h"

#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/common/AtlasUtil.h"
#include "game/data/UserData.h"
#include "game/net/HttpReqUtil.h"
#include "game/net/NetEventManager.h"
#include "game/net/NetLog.h"
#include "game/net/NetSettings.h"
#include "game/net/ServerConfigEntity.h"
#include "game/net/SocketEvent_C.h"
#include "game/net/Socket_C.h"
#include "game/shell/LayerManager.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(LoginLayer)

void LoginLayer::reflect(fh::Reflect<LoginLayer>& r) {
  r.field("loginPanel", &LoginLayer::loginPanel)
      .field("registerPanel", &LoginLayer::registerPanel)
      .field("text_login_phone", &LoginLayer::text_login_phone)
      .field("text_login_code", &LoginLayer::text_login_code)
      .field("serverList", &LoginLayer::serverList)
      .field("serverListContent", &LoginLayer::serverListContent)
      .field("curServer", &LoginLayer::curServer)
      .field("demo_serverItem", &LoginLayer::demo_serverItem)
      .field("isTryConnectServer", &LoginLayer::isTryConnectServer)
      .readable("curServerId", [](const LoginLayer& l) { return l.hasCurServer ? l.curServerConfigData.id : 0; })
      .readable("serverCount", [](const LoginLayer& l) {
        const fh::GameObject* content = l.serverListContent.get();
        return content ? static_cast<int>(content->childCount()) : 0;
      })
      .handler("onClickChangeServer", &LoginLayer::onClickChangeServer)
      .handler("onClickOffline", &LoginLayer::onClickOffline)
      .handler("onClickLogin", &LoginLayer::onClickLogin)
      .handler("onClickToRegister", &LoginLayer::onClickToRegister)
      .handler("onClickGetPhoneCode", &LoginLayer::onClickGetPhoneCode)
      .handler("onClickCloseServerList", &LoginLayer::onClickCloseServerList);
}

namespace {

// An empty reference is skipped, so a layout without one of the panels does no harm here.
void setShown(const fh::Ref<fh::GameObject>& obj, bool shown) {
  if (fh::GameObject* o = obj.get()) o->setActive(shown);
}

// Null when the parent, the child or its Text is missing; callers test the result instead of the
// steps.
fh::Text* childText(fh::GameObject* parent, const char* path) {
  fh::GameObject* child = parent ? parent->findChild(path) : nullptr;
  return child ? child->getComponent<fh::Text>() : nullptr;
}

// An entry's or the current box's "img_state" and "text_name".
void showServer(fh::GameObject* box, const std::shared_ptr<fh::Atlas>& atlas, const ServerConfigData& server) {
  // State 2, for example, selects the sprite "state_2". Picture and name are handled apart, so a
  // box that lacks one still gets the other.
  fh::GameObject* state = box ? box->findChild("img_state") : nullptr;
  if (fh::Image* image = state ? state->getComponent<fh::Image>() : nullptr)
    image->setSprite(atlas, "state_" + std::to_string(server.state));
  if (fh::Text* name = childText(box, "text_name")) name->setText(server.name);
}

// A colour from 8-bit channels.
fh::Color rgb8(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

}  // namespace

void LoginLayer::onCreated() {
  // 1.
  s_instance = ref<LoginLayer>();
  atlas_login = AtlasUtil::getAtlas_login();
  // 2.
  fh::Ref<LoginLayer> self = ref<LoginLayer>();
  // The listener outlives this layer, because the event list never drops entries. It therefore
  // holds a reference that it checks on each call, not a plain this.
  NetEventManager::addEvent(NetEventName::LoginLayer, [self](const std::string& data) {
    if (LoginLayer* login = self.get()) login->onNetEvent(data);
  });
  // 3. The stored account and code (the code comes from the credential store).
  UserData* profile = UserData::getInstance();
  if (fh::InputField* phone = text_login_phone.get()) phone->setText(profile->getAccount());
  if (fh::InputField* code = text_login_code.get()) code->setText(profile->getPassword());
  // 4.
  Socket_C* socket = Socket_C::getInstance();
  // These handlers must be in place before the list is requested: its answer picks a server and
  // begins to connect, and the result is reported through them.
  socket->m_onSocketEvent_Receive = SocketEvent_C::OnReceive;
  socket->m_onSocketEvent_Connect = SocketEvent_C::OnConnect;
  socket->m_onSocketEvent_Close = SocketEvent_C::OnClose;
  // 5.
  setShown(curServer, false);
  setShown(serverList, false);
  // The answer may come after the layer has gone, hence the checked reference. A transport error
  // arrives as text too, and is turned away when onServerList tries to parse it.
  HttpReqUtil::getInstance()->Get(NetSettings::serverListUrl(), [self](const std::string& text) {
    if (LoginLayer* login = self.get()) login->onServerList(text);
  });
}

// Builds one entry per server and then selects a server. An unusable text ends in a toast, with no
// entry made and no connection started.
void LoginLayer::onServerList(const std::string& text) {
  ServerConfigEntity* entity = ServerConfigEntity::getInstance();
  std::string error;
  if (!entity->readList(text, error)) {
    fh::log().error("LoginLayer: the server list from {} is unusable: {} ({})", NetSettings::serverListUrl(), error,
                    NetLog::shown(text));
    ToastScript::show("服务器配置表获取失败");
    return;
  }
  fh::GameObject* content = serverListContent.get();
  for (const ServerConfigData& server : entity->data_list) {
    fh::Ref<fh::GameObject> item = content ? fh::Prefab::instantiate(demo_serverItem, content) : fh::Ref<fh::GameObject>{};
    if (!item) {
      fh::log().error("LoginLayer: no server entry template {} under serverListContent", demo_serverItem);
      // One missing template would fail for the remaining servers as well, so the loop ends; a
      // default server is still chosen below.
      break;
    }
    item->setActive(true);
    showServer(item.get(), atlas_login, server);
    fh::Button* button = item->getComponent<fh::Button>();
    if (!button)
      if (fh::GameObject* b = item->findChild("btn")) button = b->getComponent<fh::Button>();
    // An entry without a button stays visible but cannot be chosen.
    if (!button) continue;
    fh::Ref<LoginLayer> self = ref<LoginLayer>();
    // The server is captured by value, since the next successful fetch replaces data_list and
    // would leave a reference dangling.
    button->addListener([self, server] {
      LoginLayer* login = self.get();
      if (!login) return;
      setShown(login->serverList, false);
      login->setCurServer(server);
    });
  }
  const std::vector<ServerConfigData>& list = entity->data_list;
  if (list.empty()) return;
  // The server of the last login wins if it is still listed, otherwise the first entry. With ids
  // 1, 2, 3 a stored 3 selects the third; a stored 9 selects 1.
  const int stored = UserData::getInstance()->getCurUseServer();
  const ServerConfigData* chosen = &list.front();
  for (const ServerConfigData& s : list)
    if (s.id == stored) {
      chosen = &s;
      break;
    }
  setCurServer(*chosen);
}

void LoginLayer::setCurServer(const ServerConfigData& server) {
  // 1. - 2.
  setShown(curServer, true);
  // Stored before the socket is touched, because connectServer later reads the target from here
  // and not from the argument.
  curServerConfigData = server;
  hasCurServer = true;
  showServer(curServer.get(), atlas_login, server);
  // 3. Other states keep the label as it was.
  if (fh::Text* label = childText(curServer.get(), "text_state")) {
    if (server.state == 3) {
      label->setText("维护");
      label->setColor(rgb8(130, 129, 129));
    } else if (server.state == 2) {
      label->setText("爆满");
      label->setColor(rgb8(231, 32, 25));
    } else if (server.state == 1) {
      label->setText("流畅");
      label->setColor(rgb8(106, 184, 44));
    }
  }
  // 4. A connection that is open closes first; its close event connects to this server.
  Socket_C* socket = Socket_C::getInstance();
  // Start refuses only while a connection is established. During an attempt that is still running
  // it begins a new one, and the older attempt is given up as no longer current. The flag is set
  // ahead of Stop so that the close event finds it.
  if (!socket->Start(server.ip, server.url, server.port)) {
    isTryConnectServer = true;
    socket->Stop();
  }
}

// Called on each close event. The flag separates a close caused by a server change from one caused
// by the peer or an error, which must not reconnect; clearing it first makes each change reconnect
// once.
void LoginLayer::connectServer() {
  if (!isTryConnectServer) return;
  isTryConnectServer = false;
  Socket_C::getInstance()->Start(curServerConfigData.ip, curServerConfigData.url, curServerConfigData.port);
}

void LoginLayer::onClickChangeServer() { setShown(serverList, true); }

void LoginLayer::onClickOffline() { loginSuccess(); }

// A missing input field counts as an empty one. Without a connection Send drops the message with a
// log line, and the waiting overlay is not shown.
void LoginLayer::onClickLogin() {
  const std::string account = text_login_phone ? text_login_phone->getText() : "";
  const std::string code = text_login_code ? text_login_code->getText() : "";
  if (account.empty()) {
    ToastScript::show("请输入手机号");
    return;
  }
  if (code.empty()) {
    ToastScript::show("请输入验证码");
    return;
  }
  C2S_Login message;
  message.Account = account;
  message.Password = code;
  Socket_C::getInstance()->Send(message, true);
}

void LoginLayer::onClickToRegister() {
  setShown(loginPanel, false);
  setShown(registerPanel, true);
}

void LoginLayer::onClickGetPhoneCode() { ToastScript::show("暂不可用"); }

void LoginLayer::onClickCloseServerList() { setShown(serverList, false); }

// Shared end of the online and the offline way. The offline way writes nothing to the profile, so
// the user id and server stored earlier stay.
void LoginLayer::loginSuccess() {
  setShown(loginPanel, false);
  setShown(registerPanel, false);
  LayerManager::showLayer(LayerManager::Layer::MainLayer, true, false);
  fh::GameObject::destroy(&gameObject());
}

// Throws BadMessage on text it cannot read; SocketEvent_C::OnReceive catches it and writes the log
// line.
void LoginLayer::onNetEvent(const std::string& data) {
  // 1. The tag first: another message is not read any further.
  S2CBaseData base;
  std::string error;
  if (!readMessageText(data, base, error)) throw NetLog::BadMessage(error);
  // Register replies are routed to this listener as well and end here, logged but not handled.
  if (base.Tag != CSParam::tagName(CSParam::NetTag::Login)) {
    fh::log().info("未知tag，不予处理：{}", NetLog::shown(data));
    return;
  }
  S2C_Login reply;
  if (!readMessageText(data, reply, error)) throw NetLog::BadMessage(error);
  if (reply.Code == static_cast<int32_t>(CSParam::CodeType::LoginFail)) {
    ToastScript::show("账号或密码不正确");
    return;
  }
  // Any other code leaves the screen as it is, without a toast.
  if (reply.Code != static_cast<int32_t>(CSParam::CodeType::Ok)) return;
  UserData* profile = UserData::getInstance();
  profile->setUserId(reply.UserId);
  // This id is what onServerList looks for the next time the screen opens. It is skipped if no
  // server was ever chosen.
  if (hasCurServer) profile->setCurUseServer(curServerConfigData.id);
  if (text_login_phone) profile->setAccount(text_login_phone->getText());
  // The code goes to the credential store only, never into the key-value store or a log line.
  if (text_login_code) profile->setPassword(text_login_code->getText());
  fh::log().info("LoginLayer: logged in as user {} on server {}", reply.UserId, curServerConfigData.id);
  ToastScript::show("登录成功");
  loginSuccess();
}
