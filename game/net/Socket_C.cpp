/*
 * Runs a TCP client whose blocking work sits on worker threads while its events are raised on the
 * main thread. Start makes a Connection; its connect worker waits for the handshake and then
 * starts a reader worker, which cuts the byte stream into messages. Workers put results, messages
 * and closes behind lock_, and update takes them out and calls the handlers. Sends go out directly
 * from the caller. Each connection has an id, and a worker whose id is no longer currentId_ leaves
 * the shared state alone. Connections stay in connections_ until their workers are done.
 */
#include "game/net/Socket_C.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/net/NetSettings.h"
#include "game/shell/DebugLayer.h"
#include "game/shell/NetLoading.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(Socket_C)

void Socket_C::reflect(fh::Reflect<Socket_C>& r) {
  r.field("m_ipAddress", &Socket_C::m_ipAddress)
      .field("m_yuming", &Socket_C::m_yuming)
      .field("m_ipPort", &Socket_C::m_ipPort)
      .field("m_heartBeatTime", &Socket_C::m_heartBeatTime)
      .field("byteLength", &Socket_C::byteLength)
      .field("isShowLog", &Socket_C::isShowLog)
      .readable("m_isStart", [](const Socket_C& s) { return s.m_isStart.load(); })
      .readable("pendingMessages", [](const Socket_C& s) { return static_cast<int>(s.pendingMessageCount()); })
      .handler("OnInvokeHeartBeat", &Socket_C::OnInvokeHeartBeat)
      .handler("RetryConnect", &Socket_C::RetryConnect);
}

// One socket and its two workers. The address and port are copied in, so that the workers never
// read the component's fields.
struct Socket_C::Connection {
  // Compared with currentId_ to tell whether a newer attempt has replaced this one.
  uint64_t id = 0;
  int fd = -1;
  sockaddr_storage address{};
  socklen_t addressLength = 0;
  std::string ip;
  int32_t port = 0;
  std::atomic<bool> stopped{false};      // Stop() or the component's end closed it
  std::atomic<bool> closeRaised{false};  // its close event has been raised
  std::atomic<bool> finished{false};     // its last worker has ended
  std::thread connectWorker;
  std::thread readerWorker;               // started by the connect worker
  netframe::MessageFramer m_endStr{kMaxPendingBytes};  // reader worker only

  void shutdownSocket() {
    // Shutdown wakes a reader blocked in recv but keeps the descriptor reserved; closing it here
    // could let the system reuse the number while a worker still holds it.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  }
  void join() {
    // The connect worker assigns readerWorker, so it has to be over before that member is looked
    // at.
    if (connectWorker.joinable()) connectWorker.join();
    if (readerWorker.joinable()) readerWorker.join();
  }
  ~Connection() {
    join();
    // Closed only after both joins, when no worker can use the descriptor any more.
    if (fd >= 0) ::close(fd);
  }
};

namespace {

std::string errnoText(int err) { return std::strerror(err); }

std::string addressText(const sockaddr_storage& a) {
  // Sized for the longer IPv6 form and zeroed, so a failed conversion yields an empty text.
  char buf[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, buf, sizeof buf);
  else
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, buf, sizeof buf);
  return buf;
}

// A literal IPv4 or IPv6 address (IPv6 also in brackets); false for anything else.
bool parseLiteral(const std::string& text, int32_t port, sockaddr_storage& out, socklen_t& length) {
  std::string host = text;
  // "[::1]" becomes "::1", which fails as IPv4 and is then read as IPv6. The length test leaves a
  // bare "[]" as it is, and that fails both.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  out = {};
  auto& v4 = reinterpret_cast<sockaddr_in&>(out);
  if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    // The narrowing loses nothing, since Connect has already limited the port to 1 to 65535.
    v4.sin_port = htons(static_cast<uint16_t>(port));
    length = sizeof(sockaddr_in);
    return true;
  }
  auto& v6 = reinterpret_cast<sockaddr_in6&>(out);
  if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<uint16_t>(port));
    length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

}  // namespace

// Creates the component on first use, on an object kept across scene changes. If creation throws
// before the reference is set, the result is null.
Socket_C* Socket_C::getInstance() {
  if (Socket_C* live = s_Socket_C.get()) return live;
  try {
    fh::Ref<fh::GameObject> obj = fh::GameObject::create("SocketObj");
    fh::GameObject::dontDestroyOnLoad(obj.get());
    s_socketObj = obj;
    Socket_C* socket = obj->addComponent<Socket_C>();
    s_Socket_C = socket->ref<Socket_C>();
  } catch (const std::exception& e) {
    fh::log().error("Socket_C----{}", e.what());
  }
  return s_Socket_C.get();
}

std::string Socket_C::peer() const { return m_ipAddress + "  " + std::to_string(m_ipPort); }

// False as soon as a later Connect has taken over, even if this connection's workers are still
// running.
bool Socket_C::isCurrent(const Connection& conn) const { return currentId_.load() == conn.id; }

size_t Socket_C::pendingMessageCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return ServerDataList.size();
}

bool Socket_C::Start(const std::string& ip, const std::string& yuming, int32_t port) {
  // m_isStart turns true only when a handshake succeeds, so this refuses during an open connection
  // but not during an attempt.
  if (m_isStart) {
    fh::log().info("Socket_C----连接服务器失败，因为当前已经连接  {}  {}", m_ipAddress, m_ipPort);
    return false;
  }
  m_ipAddress = ip;
  m_yuming = yuming;
  m_ipPort = port;
  Connect();
  return true;
}

void Socket_C::RetryConnect() { Start(m_ipAddress, m_yuming, m_ipPort); }

// Checks the target, creates the socket and hands the handshake to a worker. Failures found here
// are reported at once through the connect handler; those found by the worker go through the queue
// and update.
void Socket_C::Connect() {
  auto fail = [this](const std::string& error) {
    fh::log().error("Socket_C----连接服务器失败：{}  {}", error, peer());
    if (m_onSocketEvent_Connect) m_onSocketEvent_Connect(false);
  };
  if (m_ipPort <= 0 || m_ipPort > 65535) return fail("端口无效 " + std::to_string(m_ipPort));

  auto conn = std::make_shared<Connection>();
  // A domain name takes precedence over the address, which is used only when the name is empty.
  if (m_yuming.empty()) {
    if (!parseLiteral(m_ipAddress, m_ipPort, conn->address, conn->addressLength))
      return fail("不是IP地址：" + m_ipAddress);
  } else {
    // The lookup blocks the main thread, as a send does.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(m_yuming.c_str(), std::to_string(m_ipPort).c_str(), &hints, &found);
    // An unresolvable name shows its own toast in place of the connect event.
    if (rc == EAI_NONAME || rc == EAI_NODATA || (rc == 0 && !found)) {
      ToastScript::show("域名解析出错");
      return;
    }
    if (rc != 0) return fail(std::string("域名解析失败：") + gai_strerror(rc) + " " + m_yuming);
    // The first result is the one used; sockaddr_storage has room for either family.
    std::memcpy(&conn->address, found->ai_addr, found->ai_addrlen);
    conn->addressLength = found->ai_addrlen;
    freeaddrinfo(found);
  }
  const std::string address = addressText(conn->address);
  fh::log().info("Socket_C----ip = {}    port = {}", address, m_ipPort);

  const int family = conn->address.ss_family == AF_INET6 ? AF_INET6 : AF_INET;
  conn->fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (conn->fd < 0) return fail(errnoText(errno));
  // Time-outs and no-delay are free to choose: a send that cannot go out in 5 s fails, and small
  // messages leave at once.
  timeval sendTimeout{5, 0};
  setsockopt(conn->fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
  int one = 1;
  setsockopt(conn->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

  conn->id = ++nextId_;
  conn->ip = m_ipAddress.empty() ? m_yuming : m_ipAddress;
  conn->port = m_ipPort;
  family_ = family;
  m_socket = conn;
  // The id must be current before the worker starts, or the worker would take itself for an
  // abandoned attempt. A replaced connection loses m_socket's hold but stays in connections_, so
  // its workers keep a valid pointer.
  currentId_ = conn->id;
  connections_.push_back(conn);
  // The workers get a plain pointer: the connection is owned here and outlives them (it joins them).
  conn->connectWorker = std::thread([this, c = conn.get()] { waitConnect(c); });
}

// Connects in non-blocking mode and reports the outcome. An empty error at the end of the waiting
// means success, including a connect that finished at once.
void Socket_C::waitConnect(Connection* conn) {
  std::string error;
  const int fd = conn->fd;
  const int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&conn->address), conn->addressLength);
  if (rc < 0 && errno != EINPROGRESS) {
    error = errnoText(errno);
  } else if (rc < 0) {
    // Waited for in slices, so that Stop() or the component's end never waits for a slow peer.
    int waited = 0;
    while (error.empty()) {
      pollfd p{fd, POLLOUT, 0};
      const int ready = ::poll(&p, 1, 100);
      // The stop flag is tested first, so it wins over a socket that became ready in the same
      // slice. An interrupted poll counts as a full slice of 100 ms.
      if (conn->stopped) error = "连接已被关闭";
      else if (ready > 0) break;
      else if (ready < 0 && errno != EINTR) error = errnoText(errno);
      else if ((waited += 100) >= kConnectTimeoutMs) error = "连接超时";
    }
    if (error.empty()) {
      int soError = 0;
      socklen_t len = sizeof soError;
      // Writable means only that the attempt has ended; whether it succeeded is read from
      // SO_ERROR.
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
      if (soError != 0) error = errnoText(soError);
    }
  }
  // Back to blocking mode: the reader relies on a recv that waits, and the send time-out has an
  // effect only on blocking sends.
  fcntl(fd, F_SETFL, flags);

  // An attempt that was replaced or stopped raises no event, even if its handshake went through.
  const bool current = isCurrent(*conn) && !conn->stopped;
  if (!error.empty() || !current) {
    if (current) {
      fh::log().error("Socket_C----连接服务器失败：{}  {}  {}", error, conn->ip, conn->port);
      std::lock_guard<std::mutex> guard(lock_);
      updateEventList.push_back(UpdateEvent::ConnectFail);
    } else {
      fh::log().info("Socket_C----已放弃的连接结束  {}  {}", conn->ip, conn->port);
    }
    // Last use of the connection by this worker; from here update may remove it once m_socket
    // points elsewhere.
    conn->finished = true;
    return;
  }
  // Set before the success event is queued, so that the connect handler can already send. The
  // reader starts later still, so its own clearing of the flag cannot be overwritten here.
  m_isStart = true;
  // Set before the result is queued, so that the frame that reports the connection sees it too.
  m_isNeedStartHeartBeat = true;
  {
    std::lock_guard<std::mutex> guard(lock_);
    updateEventList.push_back(UpdateEvent::ConnectSuccess);
  }
  fh::log().info("Socket_C----连接服务器成功...");
  conn->readerWorker = std::thread([this, conn] { StartReceive(conn); });
}

// Reads until the peer closes, an error occurs, the connection is stopped or an unfinished message
// grows too long. Each of these ends raises the close event, unless the main thread has raised it
// already.
void Socket_C::StartReceive(Connection* conn) {
  std::vector<std::string> complete;
  while (true) {
    char buffer[4096];
    // A setting of 0 or less means 1024 bytes a read, and one above the buffer, such as 8192, is
    // held to 4096.
    const size_t size = std::min(sizeof buffer, static_cast<size_t>(byteLength > 0 ? byteLength : 1024));
    const ssize_t n = ::recv(conn->fd, buffer, size, 0);
    // Saved at once, before another call can overwrite errno.
    const int err = errno;
    ++reads_;
    if (n == 0 && !conn->stopped) {
      fh::log().info("Socket_C----与服务端断开连接");
      // The reader of a replaced connection must not mark the newer one as closed.
      if (isCurrent(*conn)) m_isStart = false;
      raiseCloseFromWorker(*conn);
      break;
    }
    if (n < 0 || conn->stopped) {
      // An interrupted read is simply repeated; after a stop the next read returns at once,
      // because the socket is shut down.
      if (n < 0 && err == EINTR) continue;
      fh::log().info("Socket_C----被动与服务端连接断开：{}", conn->stopped ? "连接已被本地关闭" : errnoText(err));
      fh::log().info("断开的服务器：{}  {}", conn->ip, conn->port);
      if (isCurrent(*conn)) m_isStart = false;
      raiseCloseFromWorker(*conn);
      break;
    }
    complete.clear();
    // One read may complete no message, one or several; the unfinished rest stays in the framer
    // for the next read.
    const bool fits = conn->m_endStr.append(buffer, static_cast<size_t>(n), complete);
    if (!complete.empty()) {
      std::lock_guard<std::mutex> guard(lock_);
      for (std::string& m : complete) ServerDataList.push_back(std::move(m));
    }
    if (!fits) {
      // A peer that never ends its message must not make the client hold its bytes for ever.
      fh::log().error("Socket_C----服务端消息超过{}字节仍没有结束符，断开连接  {}  {}", kMaxPendingBytes, conn->ip,
                      conn->port);
      if (isCurrent(*conn)) m_isStart = false;
      conn->shutdownSocket();
      raiseCloseFromWorker(*conn);
      break;
    }
  }
  conn->finished = true;
}

// The exchange lets just the first caller through, so a connection closes once even when a failed
// send and the reader notice it together. The handler itself is left to update, on the main
// thread.
void Socket_C::raiseCloseFromWorker(Connection& conn) {
  if (conn.closeRaised.exchange(true)) return;
  std::lock_guard<std::mutex> guard(lock_);
  pendingClose_ = true;
}

// For the main thread, which may call the handler directly instead of waiting for the next frame.
void Socket_C::raiseCloseNow(Connection& conn) {
  if (conn.closeRaised.exchange(true)) return;
  if (m_onSocketEvent_Close) m_onSocketEvent_Close();
}

void Socket_C::Send(const C2SBaseData& data, bool isShowLoading) {
  // Tested before the overlay is shown, since no answer would come to end the wait.
  if (!m_isStart) {
    fh::log().info("Socket_C----发送消息失败：已经与服务端断开  {}", peer());
    return;
  }
  if (isShowLoading)
    if (NetLoading* overlay = NetLoading::s_instance.get()) overlay->show();
  const std::string json = messageText(data);
  if (DebugLayer* panel = DebugLayer::s_instance.get()) panel->addReqCount();
  if (isShowLog) fh::log().info("Socket_C----发送给服务端消息：{}", netjson::maskPasswords(json));
  sendBytes(netframe::frame(json));
}

void Socket_C::Send(const std::string& text, bool isShowLoading) {
  if (!m_isStart) {
    fh::log().info("Socket_C----发送消息失败：已经与服务端断开  {}", peer());
    return;
  }
  if (isShowLoading)
    if (NetLoading* overlay = NetLoading::s_instance.get()) overlay->show();
  // The heartbeat goes out as the bare flag, neither quoted nor counted nor logged.
  if (text == m_heartBeatFlag) {
    sendBytes(netframe::frame(text));
    return;
  }
  // Plain text is sent as a JSON string, so hello travels with its quotation marks.
  const std::string json = netjson::writeCompact(nlohmann::json(text));
  if (DebugLayer* panel = DebugLayer::s_instance.get()) panel->addReqCount();
  if (isShowLog) fh::log().info("Socket_C----发送给服务端消息：{}", netjson::maskPasswords(json));
  sendBytes(netframe::frame(json));
}

void Socket_C::sendBytes(const std::string& bytes) {
  // The local copy keeps the connection alive while the close handler runs, which may start a new
  // one and replace m_socket.
  std::shared_ptr<Connection> conn = m_socket;
  std::string error = conn ? "" : "没有连接";
  size_t sent = 0;
  while (conn && sent < bytes.size()) {
    // A send may take part of the data: if 4 of 10 bytes go out, the next round offers the
    // remaining 6. MSG_NOSIGNAL turns a broken connection into an error code instead of a signal
    // that would end the process.
    const ssize_t n = ::send(conn->fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errnoText(errno) : "发送失败";
      break;
    }
    sent += static_cast<size_t>(n);
  }
  if (error.empty()) return;
  fh::log().error("Socket_C----与服务端连接断开：{}  {}", error, peer());
  // Cleared before the close handler runs, because a reconnection from there is refused while the
  // flag is set.
  m_isStart = false;
  if (conn) {
    conn->shutdownSocket();  // the reader ends too; the close event is this one
    raiseCloseNow(*conn);
  }
  // No reply will come for this message, so the wait it may have opened is ended here.
  if (NetLoading* overlay = NetLoading::s_instance.get()) overlay->close();
}

void Socket_C::Stop() {
  // An attempt still in progress also counts as not connected and is left running.
  if (!m_isStart) {
    fh::log().info("Socket_C----主动与服务器断开连接失败，因为当前已经断开  {}", peer());
    return;
  }
  m_isStart = false;
  if (m_socket) {
    // Set ahead of the shutdown, so that the reader it wakes sees a local close and not one by the
    // peer.
    m_socket->stopped = true;
    m_socket->shutdownSocket();  // the reader's pending read ends and raises the close event
  }
  fh::log().info("Socket_C----主动与服务器断开连接");
}

void Socket_C::StartHeartBeat() { invokeRepeating("OnInvokeHeartBeat", m_heartBeatTime, m_heartBeatTime); }

void Socket_C::StopHeartBeat() { cancelInvoke("OnInvokeHeartBeat"); }

void Socket_C::OnInvokeHeartBeat() {
  if (m_isStart) Send(m_heartBeatFlag, false);
}

void Socket_C::reapFinished() {
  // Walks backwards, so that erasing an entry does not shift those still to be visited. The newest
  // connection is kept even when finished, as m_socket still refers to it.
  for (size_t i = connections_.size(); i-- > 0;) {
    if (!connections_[i]->finished || connections_[i] == m_socket) continue;
    connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));  // joins its workers
  }
}

// Hands the workers' results to the handlers, one frame at a time.
void Socket_C::update() {
  // 1. The flag of a new connection. The heartbeat starts here only in the online mode, so that
  // the server can tell a client that has gone.
  if (m_isNeedStartHeartBeat.exchange(false) && NetSettings::isOnline && !isInvoking("OnInvokeHeartBeat"))
    StartHeartBeat();

  std::vector<UpdateEvent> events;
  std::string message;
  bool haveMessage = false, close = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Everything is taken out under the lock and handled after it is released, so that a handler
    // may call back into this class and the workers are not held up.
    events.swap(updateEventList);
    // Without a receive handler the messages stay queued. With one, three waiting messages take
    // three frames.
    if (!ServerDataList.empty() && m_onSocketEvent_Receive) {
      message = std::move(ServerDataList.front());
      ServerDataList.pop_front();
      haveMessage = true;
    }
    close = pendingClose_;
    pendingClose_ = false;
  }
  // 2. Connection results, in order.
  for (UpdateEvent e : events)
    if (m_onSocketEvent_Connect) m_onSocketEvent_Connect(e == UpdateEvent::ConnectSuccess);
  // 3. At most one message a frame.
  if (haveMessage) m_onSocketEvent_Receive(message);
  // 4. The close event of a worker.
  if (close && m_onSocketEvent_Close) m_onSocketEvent_Close();
  reapFinished();
}

// Ends the workers before the component's memory goes, since they write to its queues and flags.
void Socket_C::onDestroyed() {
  if (m_isStart) Stop();
  StopHeartBeat();
  // All connections are told to stop before the first join, so the waits overlap. A worker still
  // connecting notices within one 100 ms slice.
  for (auto& conn : connections_) {
    conn->stopped = true;
    conn->shutdownSocket();
  }
  connections_.clear();  // waits for every worker
  m_socket.reset();
}

// After a normal onDestroyed the list is already empty. Otherwise this wakes the workers, and the
// Connection destructors then join them.
Socket_C::~Socket_C() {
  // In case the component went without its destroyed callback: no worker may outlive it.
  for (auto& conn : connections_) {
    conn->stopped = true;
    conn->shutdownSocket();
  }
}
