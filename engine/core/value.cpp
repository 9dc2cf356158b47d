/*
 * Converts a Value to bool, int, float or text by testing the stored kinds in turn; an empty one
 * falls through to false, zero or empty text.
 */
#include "engine/core/value.h"

#include <cstdio>
#include <cstdlib>

namespace fh {

bool Value::asBool() const {
  if (auto b = std::get_if<bool>(&v_)) return *b;
  if (auto i = std::get_if<int>(&v_)) return *i != 0;
  if (auto f = std::get_if<float>(&v_)) return *f != 0;
  // Only these exact spellings count: "TRUE" and "yes" give false.
  if (auto s = std::get_if<std::string>(&v_)) return *s == "true" || *s == "1";
  return false;
}

int Value::asInt() const {
  if (auto b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
  if (auto i = std::get_if<int>(&v_)) return *i;
  if (auto f = std::get_if<float>(&v_)) return static_cast<int>(*f);
  // Reads leading digits and ignores the rest: "12abc" gives 12, "abc" gives 0.
  if (auto s = std::get_if<std::string>(&v_)) return std::atoi(s->c_str());
  return 0;
}

float Value::asFloat() const {
  if (auto b = std::get_if<bool>(&v_)) return *b ? 1.0f : 0.0f;
  if (auto i = std::get_if<int>(&v_)) return static_cast<float>(*i);
  if (auto f = std::get_if<float>(&v_)) return *f;
  if (auto s = std::get_if<std::string>(&v_)) return std::strtof(s->c_str(), nullptr);
  return 0;
}

std::string Value::asString() const {
  if (auto b = std::get_if<bool>(&v_)) return *b ? "true" : "false";
  if (auto i = std::get_if<int>(&v_)) return std::to_string(*i);
  if (auto f = std::get_if<float>(&v_)) {
    char buf[32];
    // Seven significant digits hide float rounding: 0.1f gives "0.1", 2.0f gives "2".
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(*f));
    return buf;
  }
  if (auto s = std::get_if<std::string>(&v_)) return *s;
  return "";
}

}  // namespace fh
