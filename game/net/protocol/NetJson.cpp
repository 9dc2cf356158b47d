/*
 * Parses and prints message JSON, masks passwords in text, and reads typed fields from a parsed
 * object. The field readers look a key up with find, check and convert the value, and assign the
 * field only on success, so a missing or bad key leaves it as it was. An error doesn't stop the
 * reads that follow; fail keeps the first one for the caller to check afterwards.
 */
#include "game/net/protocol/NetJson.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/json.h"

namespace netjson {

namespace {

// Changes only A to Z, so key matching doesn't depend on the locale and other bytes must match
// exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

const char* typeName(const nlohmann::json& v) { return v.type_name(); }

}  // namespace

bool parseMessageJson(std::string_view text, nlohmann::json& out, std::string& error) {
  fh::JsonParse parsed = fh::parseJson(text, kMaxDepth);
  if (!parsed) {
    error = std::move(parsed.message);
    return false;
  }
  out = std::move(parsed.value);
  return true;
}

std::string writeCompact(const nlohmann::json& value) {
  // -1 means no line breaks or indentation. The replace handler swaps invalid UTF-8 for U+FFFD,
  // where the default one would throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Scans the raw text without parsing it, so it also works on malformed JSON: {"Password":"ab\"c"}
// becomes {"Password":"***"}.
std::string maskPasswords(std::string_view text) {
  std::string out(text);
  static constexpr std::string_view kKey = "password";
  size_t pos = 0;
  while (pos < out.size()) {
    size_t quote = out.find('"', pos);
    if (quote == std::string::npos) break;
    // A quoted key that reads "password" in any case, then ':' and a quoted value.
    size_t keyEnd = quote + 1 + kKey.size();
    if (keyEnd < out.size() && out[keyEnd] == '"' &&
        equalsNoCase(std::string_view(out).substr(quote + 1, kKey.size()), kKey)) {
      size_t i = keyEnd + 1;
      while (i < out.size() && (out[i] == ' ' || out[i] == '\t' || out[i] == '\n' || out[i] == '\r')) ++i;
      if (i < out.size() && out[i] == ':') {
        ++i;
        while (i < out.size() && (out[i] == ' ' || out[i] == '\t' || out[i] == '\n' || out[i] == '\r')) ++i;
        if (i < out.size() && out[i] == '"') {
          size_t end = i + 1;
          bool escaped = false;
          while (end < out.size()) {
            if (escaped) escaped = false;
            else if (out[end] == '\\') escaped = true;
            else if (out[end] == '"') break;
            ++end;
          }
          // An unterminated value is masked to the end of the text.
          out.replace(i + 1, end - (i + 1), "***");
          // i is the opening quote; three asterisks and the closing quote follow, so i + 5 is the
          // first character past the value.
          pos = i + 5;
          continue;
        }
      }
    }
    pos = quote + 1;
  }
  return out;
}

const nlohmann::json* FieldReader::find(const char* key) const {
  if (!object_.is_object()) return nullptr;
  auto exact = object_.find(key);
  if (exact != object_.end()) return &*exact;
  // Reached only without an exact match. Keys are visited in sorted order, so of "ACCOUNT" and
  // "account" the first is taken.
  for (auto it = object_.begin(); it != object_.end(); ++it)
    if (equalsNoCase(it.key(), key)) return &*it;
  return nullptr;
}

void FieldReader::fail(const char* key, const std::string& what) {
  if (error_.empty()) error_ = std::string("\"") + key + "\": " + what;
}

void FieldReader::text(const char* key, std::string& field) {
  const nlohmann::json* v = find(key);
  if (!v || v->is_null()) return;
  if (!v->is_string()) return fail(key, std::string("expected a text, got ") + typeName(*v));
  field = v->get<std::string>();
}

namespace {
bool toInt32(const nlohmann::json& v, int32_t& out) {
  // The JSON parser stores non-negative integers as unsigned, so parsed negatives come here and
  // the rest go to the next branch.
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    const int64_t n = v.get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(n);
    return true;
  }
  if (v.is_number_unsigned()) {
    const uint64_t n = v.get<uint64_t>();
    if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int32_t>(n);
    return true;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Whole values such as 3.0 pass and 3.5 doesn't. The range is tested before the cast because
    // converting an out-of-range double is undefined.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
      return false;
    out = static_cast<int32_t>(d);
    return true;
  }
  return false;
}
}  // namespace

void FieldReader::integer(const char* key, int32_t& field) {
  const nlohmann::json* v = find(key);
  if (!v) return;
  // Null isn't a number, so it is an error here, while text and integers skip it.
  if (!v->is_number()) return fail(key, std::string("expected an integer, got ") + typeName(*v));
  if (!toInt32(*v, field)) return fail(key, "not a 32-bit integer: " + v->dump());
}

void FieldReader::number(const char* key, float& field) {
  const nlohmann::json* v = find(key);
  if (!v) return;
  if (!v->is_number()) return fail(key, std::string("expected a number, got ") + typeName(*v));
  const float f = static_cast<float>(v->get<double>());
  if (!std::isfinite(f)) return fail(key, "not a finite 32-bit number: " + v->dump());
  field = f;
}

void FieldReader::integers(const char* key, std::vector<int32_t>& field) {
  const nlohmann::json* v = find(key);
  if (!v || v->is_null()) return;
  if (!v->is_array()) return fail(key, std::string("expected an array, got ") + typeName(*v));
  // Filled aside so that one bad entry leaves field untouched instead of half replaced.
  std::vector<int32_t> list;
  list.reserve(v->size());
  for (size_t i = 0; i < v->size(); ++i) {
    int32_t n = 0;
    if (!toInt32((*v)[i], n)) return fail(key, "entry " + std::to_string(i) + " is not a 32-bit integer");
    list.push_back(n);
  }
  field = std::move(list);
}

}  // namespace netjson
