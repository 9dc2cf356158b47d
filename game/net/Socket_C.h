#pragma once
// The one TCP connection between the game and its game server. It resolves the server address,
// connects on a worker thread, reads on a second worker thread, cuts the incoming bytes into
// messages (netframe: text + 0x01) and hands connection results, messages and the close event to
// the main thread, one message per frame, through lists guarded by one lock. Sending happens on
// the main thread. Lives on the scene object "SocketObj", kept across scene changes.
//
// Every connection is a new socket with its own two workers; a worker of a connection that is no
// longer the current one changes nothing but its own socket. Destroying the component closes the
// socket and waits for the workers.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/net/protocol/MessageFramer.h"
#include "game/net/protocol/Messages.h"

class Socket_C : public fh::Component {
  FH_COMPONENT(Socket_C, fh::Component)

public:
  enum class UpdateEvent : int32_t { ConnectSuccess = 0, ConnectFail = 1 };
  using OnSocketEvent_Connect = std::function<void(bool result)>;
  using OnSocketEvent_Receive = std::function<void(const std::string& data)>;
  using OnSocketEvent_Close = std::function<void()>;

  // The bytes after the last terminator may grow to this much; past it the connection closes.
  static constexpr size_t kMaxPendingBytes = 1 << 20;
  // A connect that has not finished after this long fails.
  static constexpr int kConnectTimeoutMs = 10000;

  static inline fh::Ref<fh::GameObject> s_socketObj;
  static inline fh::Ref<Socket_C> s_Socket_C;

  OnSocketEvent_Connect m_onSocketEvent_Connect;
  OnSocketEvent_Receive m_onSocketEvent_Receive;
  OnSocketEvent_Close m_onSocketEvent_Close;
  std::string m_ipAddress;  // literal server address
  std::string m_yuming;     // server host name; used instead of m_ipAddress when not empty
  int32_t m_ipPort = 0;
  std::atomic<bool> m_isStart{false};               // connected and usable
  std::atomic<bool> m_isNeedStartHeartBeat{false};  // a connection succeeded; cleared by the next frame
  char m_packEndFlag = netframe::kPackEndFlag;
  std::string m_heartBeatFlag = netframe::kHeartBeatFlag;
  float m_heartBeatTime = 2.0f;
  int32_t byteLength = 1024;  // size of one read
  bool isShowLog = false;     // log sent and received messages (passwords masked)

  // Creates "SocketObj" and the component on first use.
  static Socket_C* getInstance();

  // Begins connecting; false (changing nothing) when already connected.
  bool Start(const std::string& ip, const std::string& yuming, int32_t port);
  void Stop();
  // One message as compact JSON; with isShowLoading the network-wait overlay is shown first.
  void Send(const C2SBaseData& data, bool isShowLoading);
  // The heartbeat text as it stands; any other text is sent as a JSON string.
  void Send(const std::string& text, bool isShowLoading);
  void RetryConnect();
  void StartHeartBeat();
  void StopHeartBeat();
  void OnInvokeHeartBeat();

  // Received messages not yet handed to the receive handler.
  size_t pendingMessageCount() const;
  // AF_INET or AF_INET6 of the current socket; 0 before the first.
  int addressFamily() const { return family_; }
  // Reads done by the reader workers so far (diagnostics).
  int readCount() const { return reads_.load(); }

  void update() override;
  void onDestroyed() override;
  ~Socket_C() override;

  static void reflect(fh::Reflect<Socket_C>& r);

private:
  struct Connection;
  void Connect();
  void waitConnect(Connection* conn);
  void StartReceive(Connection* conn);
  void sendBytes(const std::string& bytes);
  bool isCurrent(const Connection& conn) const;
  // The close event of a connection, at most once: from a worker on the next frame, from the
  // main thread at once.
  void raiseCloseFromWorker(Connection& conn);
  void raiseCloseNow(Connection& conn);
  void reapFinished();
  std::string peer() const;

  mutable std::mutex lock_;
  std::deque<std::string> ServerDataList;        // guarded by lock_
  std::vector<UpdateEvent> updateEventList;      // guarded by lock_
  bool pendingClose_ = false;                    // guarded by lock_
  std::vector<std::shared_ptr<Connection>> connections_;  // main thread only
  std::shared_ptr<Connection> m_socket;          // the current socket; main thread only
  std::atomic<uint64_t> currentId_{0};
  uint64_t nextId_ = 0;
  int family_ = 0;
  std::atomic<int> reads_{0};
};
