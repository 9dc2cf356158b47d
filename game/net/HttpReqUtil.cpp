/*
 * Runs HTTP requests through libcurl's multi interface without blocking the game loop. Get and
 * Post build a Request and hand it to begin, which sets the common options and queues it; update
 * then moves the transfers along and delivers finished ones. The callback receives one string,
 * either the body or an error text. Transfers advance only while update is being called, and those
 * still pending at destruction are dropped without a callback.
 */
#include "game/net/HttpReqUtil.h"

#include <curl/curl.h>

#include <exception>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/common/CommonUtil.h"

FH_REGISTER_COMPONENT(HttpReqUtil)

void HttpReqUtil::reflect(fh::Reflect<HttpReqUtil>& r) {
  r.readable("pendingCount", [](const HttpReqUtil& h) { return static_cast<int>(h.pendingCount()); });
}

// Everything libcurl points at during a transfer lives here, so the object must stay at one
// address until its handle is removed. Holding it by unique_ptr ensures that, even when requests_
// grows or erases.
struct HttpReqUtil::Request {
  CURL* easy = nullptr;
  std::string url;
  std::string body;
  std::string form;
  char error[CURL_ERROR_SIZE] = {};
  bool tooLarge = false;
  CallBack callback;
  ~Request() {
    if (easy) curl_easy_cleanup(easy);
  }
};

namespace {

size_t collectBody(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<HttpReqUtil::Request*>(user);
  const size_t n = size * count;
  // The limit is checked before appending, so the body never exceeds kMaxBodyBytes; a body of
  // exactly that size is accepted.
  if (request->body.size() + n > HttpReqUtil::kMaxBodyBytes) {
    request->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  request->body.append(data, n);
  return n;
}

// Returns an empty string when libcurl cannot escape the text; curl_free accepts the null pointer.
std::string escaped(CURL* easy, const std::string& text) {
  char* e = curl_easy_escape(easy, text.c_str(), static_cast<int>(text.size()));
  std::string out = e ? e : "";
  curl_free(e);
  return out;
}

// Trailing space is kept, and text made only of white space becomes empty.
std::string withoutLeadingSpace(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                             text[i] == '\f' || text[i] == '\v'))
    ++i;
  return text.substr(i);
}

}  // namespace

HttpReqUtil* HttpReqUtil::getInstance() {
  if (HttpReqUtil* live = s_instance.get()) return live;
  fh::Ref<fh::GameObject> obj = fh::GameObject::create("HttpReqUtil");
  // Keeps the object across scene loads, so requests under way are not cut off by a map change.
  fh::GameObject::dontDestroyOnLoad(obj.get());
  HttpReqUtil* http = obj->addComponent<HttpReqUtil>();
  s_instance = http->ref<HttpReqUtil>();
  return http;
}

void HttpReqUtil::Get(const std::string& url, CallBack callback) {
  auto request = std::make_unique<Request>();
  request->easy = curl_easy_init();
  // The time is added as the whole query string, so url must come without a "?" of its own.
  request->url = url + "?" + escaped(request->easy, CommonUtil::getCurTime());
  request->callback = std::move(callback);
  begin(std::move(request));
}

void HttpReqUtil::Post(const std::string& url, const std::vector<std::pair<std::string, std::string>>& form,
                       CallBack callback) {
  auto request = std::make_unique<Request>();
  request->easy = curl_easy_init();
  request->url = url;
  for (const auto& [key, value] : form) {
    // The pairs "a" = "1 2" and "b" = "x" become "a=1%202&b=x"; escaping keeps a "&" or "=" inside
    // a value from splitting the form.
    if (!request->form.empty()) request->form += '&';
    request->form += escaped(request->easy, key) + "=" + escaped(request->easy, value);
  }
  request->callback = std::move(callback);
  curl_easy_setopt(request->easy, CURLOPT_POST, 1L);
  // libcurl keeps this pointer and does not copy the text, so form must not change from here until
  // the transfer ends.
  curl_easy_setopt(request->easy, CURLOPT_POSTFIELDS, request->form.c_str());
  curl_easy_setopt(request->easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request->form.size()));
  begin(std::move(request));
}

void HttpReqUtil::begin(std::unique_ptr<Request> request) {
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (!multi_) multi_ = curl_multi_init();
  CURL* easy = request->easy;
  if (!easy || !multi_) {
    fh::log().error("HttpReqUtil: libcurl could not start a request for {}", request->url);
    // On this path the callback runs before Get or Post returns, not from a later update.
    if (request->callback) request->callback("libcurl could not start the request");
    return;
  }
  curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->error);
  // Keeps libcurl from using signals for its timeouts, which could disturb the rest of the
  // process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, kTimeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 5L);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
  curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
  requests_.push_back(std::move(request));
}

void HttpReqUtil::update() {
  if (!multi_ || requests_.empty()) return;
  CURLM* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    // The result is copied first because removing the handle invalidates msg.
    const CURLcode result = msg->data.result;
    curl_multi_remove_handle(multi, easy);
    std::unique_ptr<Request> done;
    for (auto it = requests_.begin(); it != requests_.end(); ++it) {
      if ((*it)->easy != easy) continue;
      // The request leaves the list before its callback runs, so a callback may start a new
      // request and change requests_. Its easy handle is freed when done goes out of scope, after
      // the removal above.
      done = std::move(*it);
      requests_.erase(it);
      break;
    }
    if (!done) continue;
    std::string text;
    // An HTTP error status such as 404 still arrives as CURLE_OK, and its page is delivered as a
    // normal body.
    if (result != CURLE_OK) {
      // An oversized body ends as a plain write error, so the flag supplies the real cause;
      // otherwise the error buffer is preferred, with libcurl's general text as fallback.
      text = done->tooLarge ? "response longer than " + std::to_string(kMaxBodyBytes) + " bytes"
                            : (done->error[0] ? std::string(done->error) : curl_easy_strerror(result));
      fh::log().warn("HttpReqUtil: {} failed: {}", done->url, text);
    } else {
      text = withoutLeadingSpace(done->body);
    }
    if (!done->callback) continue;
    // An exception is logged here so that the remaining finished transfers are still delivered.
    try {
      done->callback(text);
    } catch (const std::exception& e) {
      fh::log().error("HttpReqUtil: the callback for {} failed: {}", done->url, e.what());
    }
  }
}

// Handles are detached first, then freed with their requests, and the multi handle goes last, the
// order libcurl asks for. A second call finds an empty list and a null multi_ and does nothing, so
// both onDestroyed and the destructor can call it.
void HttpReqUtil::releaseAll() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  for (auto& request : requests_)
    if (multi && request->easy) curl_multi_remove_handle(multi, request->easy);
  requests_.clear();
  if (multi) curl_multi_cleanup(multi);
  multi_ = nullptr;
}

void HttpReqUtil::onDestroyed() { releaseAll(); }

HttpReqUtil::~HttpReqUtil() { releaseAll(); }
