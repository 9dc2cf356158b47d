#pragma once
// Reading and writing the JSON text of network messages, shared by the game and its server.
// Every message text from a peer goes through parseMessageJson, the program's JSON reader with the
// tighter nesting limit of messages.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace netjson {

// Deepest nesting of arrays and objects a message may have; the deepest real message has three.
inline constexpr int kMaxDepth = 32;

// Parses text as JSON. False, with what was wrong in error, for text that is not JSON (or not
// valid UTF-8) or that nests deeper than kMaxDepth.
bool parseMessageJson(std::string_view text, nlohmann::json& out, std::string& error);

// Compact JSON; text that is not valid UTF-8 is written with replacement characters, never thrown.
std::string writeCompact(const nlohmann::json& value);

// A copy of a message text for the log: the value of every "Password" key (any case) replaced by
// asterisks. Works on any text, also on text that is not JSON.
std::string maskPasswords(std::string_view text);

// Reads the fields of one JSON object into a message. A key is matched exactly first, then
// regardless of case; a missing key leaves the field at its default; a key whose value has the
// wrong type (or a number that does not fit) is an error: the first one is kept in error().
class FieldReader {
public:
  explicit FieldReader(const nlohmann::json& object) : object_(object) {}

  void text(const char* key, std::string& field);
  void integer(const char* key, int32_t& field);
  // Any JSON number that is finite as a 32-bit float.
  void number(const char* key, float& field);
  void integers(const char* key, std::vector<int32_t>& field);
  // An array of objects, each read by readOne(FieldReader&, T&).
  template <class T, class ReadOne>
  void objects(const char* key, std::vector<T>& field, ReadOne readOne);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

private:
  const nlohmann::json* find(const char* key) const;
  void fail(const char* key, const std::string& what);
  const nlohmann::json& object_;
  std::string error_;
};

template <class T, class ReadOne>
void FieldReader::objects(const char* key, std::vector<T>& field, ReadOne readOne) {
  const nlohmann::json* v = find(key);
  if (!v) return;
  if (!v->is_array()) return fail(key, "expected an array");
  std::vector<T> list;
  list.reserve(v->size());
  for (size_t i = 0; i < v->size(); ++i) {
    const nlohmann::json& e = (*v)[i];
    if (!e.is_object()) return fail(key, "entry " + std::to_string(i) + " is not an object");
    FieldReader inner(e);
    T item;
    readOne(inner, item);
    if (!inner.ok()) return fail(key, "entry " + std::to_string(i) + ": " + inner.error());
    list.push_back(std::move(item));
  }
  field = std::move(list);
}

}  // namespace netjson
