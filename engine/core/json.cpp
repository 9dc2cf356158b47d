#include "engine/core/json.h"

#include <type_traits>
#include <vector>

namespace fh {

namespace {

// Where the nesting first passes the limit, found by one pass over the text (brackets inside
// strings do not count). Returns false with the line and column of that bracket.
bool withinDepth(std::string_view text, int maxDepth, size_t& line, size_t& column) {
  int depth = 0;
  bool inString = false, escaped = false;
  line = 1;
  column = 0;
  for (char c : text) {
    if (c == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > maxDepth) return false;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return true;
}

void lineColumn(std::string_view text, size_t byte, size_t& line, size_t& column) {
  line = 1;
  column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// The reader's own account without its "[json.exception.parse_error.101] " tag and the place
// it repeats ("parse error at line 3, column 7: "), cut short.
std::string readerMessage(const char* what) {
  std::string_view w(what);
  if (!w.empty() && w.front() == '[') {
    size_t end = w.find("] ");
    if (end != std::string_view::npos) w.remove_prefix(end + 2);
  }
  if (w.rfind("parse error", 0) == 0) {
    size_t colon = w.find(": ");
    if (colon != std::string_view::npos) w.remove_prefix(colon + 2);
  }
  return textExcerpt(w, 200);
}

// A text as a JSON string; bytes that are not UTF-8 show as U+FFFD.
std::string quoted(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

struct ExcerptWriter {
  size_t budget;
  std::string out;
  bool cut = false;

  void put(std::string_view s) {
    if (cut) return;
    if (s.size() > budget - out.size()) {
      out.append(s.substr(0, budget - out.size()));
      cut = true;
      return;
    }
    out.append(s);
  }
  void write(const nlohmann::json& v, int depth) {
    if (cut) return;
    if (depth > 8 && (v.is_array() || v.is_object())) {
      put(v.is_array() ? "[...]" : "{...}");
      return;
    }
    switch (v.type()) {
      case nlohmann::json::value_t::array: {
        put("[");
        bool first = true;
        for (const auto& e : v) {
          if (cut) return;
          if (!first) put(",");
          first = false;
          write(e, depth + 1);
        }
        put("]");
        return;
      }
      case nlohmann::json::value_t::object: {
        put("{");
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
          if (cut) return;
          if (!first) put(",");
          first = false;
          put(quoted(textExcerpt(it.key(), budget)));
          put(":");
          write(it.value(), depth + 1);
        }
        put("}");
        return;
      }
      case nlohmann::json::value_t::string: {
        // Only as much of a long string as can be shown is escaped.
        const auto& s = v.get_ref<const std::string&>();
        put(quoted(s.size() > budget ? s.substr(0, budget) : s));
        if (s.size() > budget) cut = true;
        return;
      }
      default: put(v.dump()); return;
    }
  }
};

// The reader's own tree builder, told to report a syntax error instead of throwing it: bad
// input is common (every broken file, every fuzzed one) and an exception per error is costly.
template <class Json>
struct ReportingDomParser : nlohmann::detail::json_sax_dom_parser<Json> {
  explicit ReportingDomParser(Json& root) : nlohmann::detail::json_sax_dom_parser<Json>(root, false) {}
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& /*lastToken*/, const Exception& e) {
    failed = true;
    // A parse_error knows its byte; out_of_range (a number too large for a double) does not.
    if constexpr (std::is_same_v<Exception, nlohmann::detail::parse_error>) byte = e.byte;
    else byte = position;
    what = e.what();
    return false;
  }
  bool failed = false;
  std::size_t byte = 0;
  std::string what;
};

template <class Json>
BasicJsonParse<Json> parse(std::string_view text, int maxDepth) {
  BasicJsonParse<Json> result;
  size_t line = 0, column = 0;
  if (!withinDepth(text, maxDepth, line, column)) {
    result.error = JsonError::TooDeep;
    result.message = "line " + std::to_string(line) + ", column " + std::to_string(column) +
                     ": JSON nested deeper than " + std::to_string(maxDepth) + " levels";
    return result;
  }
  ReportingDomParser<Json> sax(result.value);
  Json::sax_parse(text.begin(), text.end(), &sax);
  if (sax.failed) {
    result.value = nullptr;
    result.error = JsonError::Syntax;
    if (sax.byte > 0) {
      lineColumn(text, sax.byte - 1, line, column);
      result.message = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    }
    result.message += "not valid JSON: " + readerMessage(sax.what.c_str());
  }
  return result;
}

}  // namespace

JsonParse parseJson(std::string_view text, int maxDepth) { return parse<nlohmann::json>(text, maxDepth); }

BasicJsonParse<nlohmann::ordered_json> parseOrderedJson(std::string_view text, int maxDepth) {
  return parse<nlohmann::ordered_json>(text, maxDepth);
}

std::string jsonExcerpt(const nlohmann::json& value, size_t maxChars) {
  ExcerptWriter w{maxChars};
  w.write(value, 0);
  if (w.cut) w.out += "...";
  return w.out;
}

std::string textExcerpt(std::string_view text, size_t maxChars) {
  if (text.size() <= maxChars) return std::string(text);
  // Back off to the start of a UTF-8 character so the cut never splits one.
  size_t cut = maxChars;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace fh
