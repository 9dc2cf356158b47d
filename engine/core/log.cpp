/*
 * Builds the program's single logger on first use and lets a caller record what passes through it.
 * A LogCapture adds its own sink to that logger, fills a list of lines while it lives, and takes
 * the sink out again when destroyed. Reads and writes of the list share one mutex.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <cxxabi.h>

#include <cstdlib>

namespace fh {

std::string typeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so the pointer must release it with
  // std::free. On failure the mangled name is returned instead.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

spdlog::logger& log() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = spdlog::stderr_color_mt("fh");
    l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    // Lines below info are dropped before they reach the sinks, so a capture doesn't see them
    // either.
    l->set_level(spdlog::level::info);
    return l;
  }();
  return *logger;
}

struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
  std::vector<std::string> lines;
  std::mutex linesMutex;

protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::lock_guard<std::mutex> lock(linesMutex);
    // The payload is only a view, so it is copied; it holds the bare message without time or
    // level.
    lines.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  log().sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
  auto& sinks = log().sinks();
  for (auto it = sinks.begin(); it != sinks.end(); ++it) {
    if (it->get() == sink_.get()) {
      sinks.erase(it);
      break;
    }
  }
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(sink_->linesMutex);
  return sink_->lines;
}

bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

// Counts matching lines, not occurrences: a line holding the text twice adds one.
size_t LogCapture::count(const std::string& text) const {
  std::lock_guard<std::mutex> lock(sink_->linesMutex);
  size_t n = 0;
  for (auto& l : sink_->lines)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> lock(sink_->linesMutex);
  sink_->lines.clear();
}

}  // namespace fh
