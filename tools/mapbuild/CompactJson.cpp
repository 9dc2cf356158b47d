/*
 * Turns a JSON tree into text that depends only on its values and member order. compactJson
 * recursively writes a value on one line; pretty asks it for that line first and breaks an object
 * or array into members only when the line would pass the width. Leaves go through scalar and
 * number, so both layouts spell a number alike.
 */
#include "CompactJson.h"

#include <charconv>
#include <cmath>

namespace fh::mapbuild {

double round3(double v) {
  const double r = std::round(v * 1000.0) / 1000.0;
  // -0 equals 0, so -0.0004, which rounds to -0, comes back as plain 0.
  return r == 0 ? 0.0 : r;
}

namespace {

std::string number(const Json& v) {
  if (v.is_number_integer()) return v.dump();
  double d = v.get<double>();
  if (d == 0) return "0";
  char buf[64];
  // With no format given, to_chars writes 3.0 as 3, where dump() would write 3.0.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
  (void)ec;
  return std::string(buf, p);
}

std::string scalar(const Json& v) {
  if (v.is_number()) return number(v);
  return v.dump(-1, ' ', false);
}

}  // namespace

std::string compactJson(const Json& v) {
  if (v.is_object()) {
    std::string s = "{";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) s += ", ";
      first = false;
      s += Json(it.key()).dump(-1, ' ', false) + ": " + compactJson(it.value());
    }
    return s + "}";
  }
  if (v.is_array()) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) s += ", ";
      s += compactJson(v[i]);
    }
    return s + "]";
  }
  return scalar(v);
}

namespace {

// `lead`: characters already on the line before the value (indent and key).
std::string pretty(const Json& v, int indent, int lead, int width) {
  std::string flat = compactJson(v);
  // With lead 4 and width 160, a value of 156 characters still stays on one line. The comma that
  // may follow it isn't counted.
  if ((!v.is_object() && !v.is_array()) || static_cast<int>(flat.size()) + lead <= width) return flat;
  const std::string pad(static_cast<size_t>(indent) + 2, ' ');
  const std::string close(static_cast<size_t>(indent), ' ');
  std::string s;
  if (v.is_object()) {
    if (v.empty()) return "{}";
    s = "{\n";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) s += ",\n";
      first = false;
      const std::string key = Json(it.key()).dump(-1, ' ', false) + ": ";
      s += pad + key + pretty(it.value(), indent + 2, indent + 2 + static_cast<int>(key.size()), width);
    }
    return s + "\n" + close + "}";
  }
  if (v.empty()) return "[]";
  s = "[\n";
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) s += ",\n";
    s += pad + pretty(v[i], indent + 2, indent + 2, width);
  }
  return s + "\n" + close + "]";
}

}  // namespace

std::string prettyJson(const Json& v, int indent, int width) { return pretty(v, indent, indent, width); }

}  // namespace fh::mapbuild
