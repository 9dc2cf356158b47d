#pragma once
// Engine log: one spdlog logger named "fh". Tests attach a capturing sink through LogCapture.
#include <spdlog/spdlog.h>

// The formatting engine of the shared fmt library serves every log call: without this each file
// that logs a value would compile its own copy of it (float and integer writers and all).
#if defined(SPDLOG_FMT_EXTERNAL) && !defined(FMT_HEADER_ONLY) && FMT_VERSION >= 90000 && FMT_VERSION < 100000
extern template void fmt::detail::vformat_to<char>(fmt::detail::buffer<char>&, fmt::basic_string_view<char>,
                                                   fmt::basic_format_args<fmt::buffer_context<char>>,
                                                   fmt::detail::locale_ref);
#endif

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
