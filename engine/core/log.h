#pragma once
// Engine log: one spdlog logger named "fh". Tests attach a capturing sink through LogCapture.
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

namespace fh {

spdlog::logger& log();

// The readable C++ name of a type ("fh::Renderer"), for messages.
std::string typeName(const std::type_info& type);

// Collects every line logged while it lives (tests and the script runner read it back).
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(const std::string& text) const;
  size_t count(const std::string& text) const;
  void clear();

private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace fh
