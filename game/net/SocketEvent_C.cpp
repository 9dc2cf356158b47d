/*
 * Turns the TCP client's events into actions of the screens. A message first ends the waiting
 * overlay, then its tag is mapped to a screen name and the whole text goes to that screen's
 * listener, which parses it again for its own type. Exceptions from parsing or from a listener
 * stop here as a log line.
 */
#include "game/net/SocketEvent_C.h"

#include <exception>
#include <optional>

#include "engine/core/log.h"
#include "game/net/LoginLayer.h"
#include "game/net/NetEventManager.h"
#include "game/net/NetLog.h"
#include "game/net/Socket_C.h"
#include "game/net/protocol/Messages.h"
#include "game/shell/DebugLayer.h"
#include "game/shell/NetLoading.h"
#include "game/shell/ToastScript.h"

namespace {

// The listener of each tag the server sends; none for a tag the game does not handle.
std::optional<NetEventName> listenerOf(CSParam::NetTag tag) {
  using T = CSParam::NetTag;
  // Tags that share a screen are grouped; the listener tells them apart by reading the tag itself.
  switch (tag) {
    case T::Login:
    case T::Register: return NetEventName::LoginLayer;
    case T::Bag:
    case T::EnterGameMode2:
    case T::CanEnterGameMode2: return NetEventName::MainLayer;
    case T::GameMode2Start:
    case T::BroadcastState:
    case T::GetUserState:
    case T::EnterNextMap: return NetEventName::GameLayer;
    default: return std::nullopt;
  }
}

}  // namespace

void SocketEvent_C::OnReceive(const std::string& data) {
  Socket_C* socket = Socket_C::s_Socket_C.get();
  // The bookkeeping has its own try block, so that a failure in it does not keep the message from
  // being routed below.
  try {
    if (socket && socket->isShowLog) fh::log().info("收到服务端消息：{}", NetLog::shown(data));
    if (DebugLayer* panel = DebugLayer::s_instance.get()) panel->addBackCount();
    // Any message ends a wait.
    if (NetLoading* overlay = NetLoading::s_instance.get()) overlay->close();
  } catch (const std::exception& e) {
    fh::log().error("OnReceive:{}", e.what());
  }
  try {
    S2CBaseData base;
    std::string error;
    if (!readMessageText(data, base, error)) throw NetLog::BadMessage(error);
    if (base.Tag.empty()) throw NetLog::BadMessage("没有Tag");
    const std::optional<CSParam::NetTag> tag = CSParam::tagFromName(base.Tag);
    // A name that is no known tag and a known tag without a screen end the same way, logged and
    // ignored.
    const std::optional<NetEventName> listener = tag ? listenerOf(*tag) : std::nullopt;
    if (!listener) {
      fh::log().info("未知tag，不予处理：{}", NetLog::shown(data));
      return;
    }
    NetEventManager::sendEvent(*listener, data);
  } catch (const std::exception& e) {
    fh::log().error("服务端传的数据异常：{}内容：{}  服务器：{}", e.what(), NetLog::shown(data), NetLog::serverName());
  }
}

void SocketEvent_C::OnConnect(bool result) { ToastScript::show(result ? "连接服务器成功" : "连接服务器失败"); }

void SocketEvent_C::OnClose() {
  // Without a live login screen a close has no effect here.
  if (LoginLayer* login = LoginLayer::s_instance.get()) login->connectServer();
}
