#pragma once
// A small variant for handler arguments and readable fields: none, bool, int, float or text.
#include <string>
#include <variant>

namespace fh {

class Value {
public:
  using Storage = std::variant<std::monostate, bool, int, float, std::string>;

  Value() = default;
  Value(bool b) : v_(b) {}
  Value(int i) : v_(i) {}
  Value(long i) : v_(static_cast<int>(i)) {}
  Value(long long i) : v_(static_cast<int>(i)) {}
  Value(float f) : v_(f) {}
  Value(double d) : v_(static_cast<float>(d)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}

  bool isNone() const { return std::holds_alternative<std::monostate>(v_); }
  bool isBool() const { return std::holds_alternative<bool>(v_); }
  bool isInt() const { return std::holds_alternative<int>(v_); }
  bool isFloat() const { return std::holds_alternative<float>(v_); }
  bool isNumber() const { return isInt() || isFloat(); }
  bool isString() const { return std::holds_alternative<std::string>(v_); }

  bool asBool() const;
  int asInt() const;      // floats are cut towards zero
  float asFloat() const;
  std::string asString() const;  // any kind written as text (bool as true/false)
  const Storage& storage() const { return v_; }
  bool operator==(const Value& o) const { return v_ == o.v_; }

private:
  Storage v_;
};

}  // namespace fh
