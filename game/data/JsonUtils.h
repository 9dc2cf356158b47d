#pragma once
// Loader of the configuration tables: "datas/<name>" is one JSON array of objects, each object
// one row. A member fills the row field of exactly the same name; an absent (or null) member
// leaves the field at 0 / empty; members without a field are ignored.
//
// Errors never throw. The game cannot run on half its rules, so every problem is
//  - logged at once with the resource path, the row index (from 0) and the column, and
//  - kept in JsonUtils::errors() for the life of the process (start-up reads it through
//    loadAllTables() in Tables.h and refuses to start when it is not empty).
// What the caller gets back:
//  - file missing, not valid JSON, not an array, or an element that is not an object:
//    an empty list (the table is unusable as a whole);
//  - text nested deeper than fh::kJsonMaxDepth: refused like text that is not JSON;
//  - a member of the wrong type (a string where an int is wanted, 1.5 for an int, a real
//    beyond the float range, ...):
//    the row still loads with that field at 0 / empty, so the other rows keep their place.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

struct TableLoadError {
  std::string table;    // resource path, e.g. "datas/hero"
  std::string message;  // full text, starting with the resource path
};

// One column of a row record: JSON member name and the field it fills.
template <class T>
struct JsonField {
  const char* name;
  std::variant<int T::*, float T::*, std::string T::*> member;
};
template <class T>
using JsonFields = std::vector<JsonField<T>>;

class JsonUtils {
public:
  // T provides `static const JsonFields<T>& jsonFields();`.
  template <class T>
  static std::vector<T> loadJsonToList(const std::string& jsonName);
  // The same from the table's text (what loadJsonToList reads from the resource).
  template <class T>
  static std::vector<T> rowsFromText(const std::string& jsonName, std::string_view text);

  static std::string resourcePath(const std::string& jsonName) { return "datas/" + jsonName; }

  // Every table error since start (or since clearErrors), in the order they happened.
  static const std::vector<TableLoadError>& errors();
  static void clearErrors();

private:
  // The text of the table, or none after recording that the file is missing.
  static std::optional<std::string> readTable(const std::string& jsonName);
  // The parsed array, or null after recording why the text cannot be used.
  static const nlohmann::json* parseTable(const std::string& jsonName, std::string_view text, nlohmann::json& doc);
  static void readMember(const std::string& jsonName, size_t row, const char* member, const nlohmann::json& v, int& out);
  static void readMember(const std::string& jsonName, size_t row, const char* member, const nlohmann::json& v, float& out);
  static void readMember(const std::string& jsonName, size_t row, const char* member, const nlohmann::json& v, std::string& out);
};

template <class T>
std::vector<T> JsonUtils::loadJsonToList(const std::string& jsonName) {
  std::optional<std::string> text = readTable(jsonName);
  if (!text) return {};
  return rowsFromText<T>(jsonName, *text);
}

template <class T>
std::vector<T> JsonUtils::rowsFromText(const std::string& jsonName, std::string_view text) {
  std::vector<T> rows;
  nlohmann::json doc;
  const nlohmann::json* arr = parseTable(jsonName, text, doc);
  if (!arr) return rows;
  const auto& fields = T::jsonFields();
  rows.reserve(arr->size());
  for (size_t i = 0; i < arr->size(); ++i) {
    const nlohmann::json& obj = (*arr)[i];
    T& row = rows.emplace_back();
    for (const auto& f : fields) {
      auto it = obj.find(f.name);
      if (it == obj.end() || it->is_null()) continue;
      std::visit([&](auto m) { readMember(jsonName, i, f.name, *it, row.*m); }, f.member);
    }
  }
  return rows;
}
