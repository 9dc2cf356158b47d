#pragma once
// A small HTTP client (GET and form POST) on libcurl's multi interface: requests make progress in
// this component's frame step, so that nothing blocks the frame and every callback runs on the
// main thread. Lives on the scene object "HttpReqUtil", kept across scene changes.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

class HttpReqUtil : public fh::Component {
  FH_COMPONENT(HttpReqUtil, fh::Component)

public:
  // Gets the response body (leading white space removed), or the error text of a transport
  // failure; the two cannot be told apart here, the caller finds out when it reads the text.
  using CallBack = std::function<void(const std::string&)>;

  // A response longer than this is a transport failure.
  static constexpr size_t kMaxBodyBytes = 1 << 20;
  static constexpr long kTimeoutSeconds = 15;

  static inline fh::Ref<HttpReqUtil> s_instance;
  static HttpReqUtil* getInstance();

  // GET url + "?" + the current local date and time (escaped), so that every request differs.
  void Get(const std::string& url, CallBack callback);
  // POST of the form fields, url as given.
  void Post(const std::string& url, const std::vector<std::pair<std::string, std::string>>& form, CallBack callback);

  size_t pendingCount() const { return requests_.size(); }

  void update() override;
  void onDestroyed() override;
  ~HttpReqUtil() override;

  static void reflect(fh::Reflect<HttpReqUtil>& r);

  struct Request;  // one transfer (HttpReqUtil.cpp)

private:
  void begin(std::unique_ptr<Request> request);
  void releaseAll();
  void* multi_ = nullptr;  // CURLM
  std::vector<std::unique_ptr<Request>> requests_;
};
