/*
 * Turns the text of a configuration table into a checked JSON array and converts single cells to
 * int, float or string. The loader templates call readTable, then parseTable, then readMember for
 * each cell that is present and not null. Failures go through fail(), which logs them and appends
 * them to one process-wide list that errors() exposes, while the caller carries on with an empty
 * result or an untouched field.
 */
#include "game/data/JsonUtils.h"

#include <climits>
#include <cmath>
#include <limits>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace {

// A function-local static is built on first use, so a table loaded during static initialisation
// can already record errors.
std::vector<TableLoadError>& errorList() {
  static std::vector<TableLoadError> list;
  return list;
}

void fail(const std::string& jsonName, std::string message) {
  std::string table = JsonUtils::resourcePath(jsonName);
  std::string text = table + ": " + message;
  fh::log().error("{}", text);
  // Moves both strings away, so it has to come after the log line that reads text.
  errorList().push_back({std::move(table), std::move(text)});
}

// Short description of a JSON value for error texts, e.g. `string "12"`.
std::string describe(const nlohmann::json& v) {
  std::string dump = fh::jsonExcerpt(v);
  switch (v.type()) {
    case nlohmann::json::value_t::string: return "string " + dump;
    case nlohmann::json::value_t::boolean: return "boolean " + dump;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer " + dump;
    case nlohmann::json::value_t::number_float: return "real " + dump;
    case nlohmann::json::value_t::array: return "array";
    case nlohmann::json::value_t::object: return "object";
    default: return dump;
  }
}

std::string where(size_t row, const char* member) {
  return "row " + std::to_string(row) + ", column \"" + member + "\"";
}

}  // namespace

// Refers to the live list: later failures show up in it and clearErrors() empties it.
const std::vector<TableLoadError>& JsonUtils::errors() { return errorList(); }

void JsonUtils::clearErrors() { errorList().clear(); }

std::optional<std::string> JsonUtils::readTable(const std::string& jsonName) {
  auto text = fh::resources().readText(resourcePath(jsonName));
  if (!text) fail(jsonName, "table file is missing");
  return text;
}

// The returned pointer is the address of the caller's doc, so doc must outlive every use of the
// result.
const nlohmann::json* JsonUtils::parseTable(const std::string& jsonName, std::string_view text, nlohmann::json& doc) {
  fh::JsonParse parsed = fh::parseJson(text);
  if (!parsed) {
    fail(jsonName, parsed.message);
    return nullptr;
  }
  doc = std::move(parsed.value);
  if (!doc.is_array()) {
    fail(jsonName, "expected a JSON array of row objects, found " + describe(doc));
    return nullptr;
  }
  // All elements are checked before any row is built. In [{}, 5] the 5 rejects the whole table as
  // row 1, and the row loop can rely on having objects.
  for (size_t i = 0; i < doc.size(); ++i) {
    if (!doc[i].is_object()) {
      fail(jsonName, "row " + std::to_string(i) + " is not a JSON object but " + describe(doc[i]));
      return nullptr;
    }
  }
  return &doc;
}

void JsonUtils::readMember(const std::string& jsonName, size_t row, const char* member, const nlohmann::json& v, int& out) {
  if (v.is_number_integer()) {
    // number_integer covers both signed and unsigned storage.
    if (v.is_number_unsigned()) {
      // Unsigned values are compared as unsigned: 18446744073709551615 read as long long would
      // turn into -1 and pass the range check.
      auto u = v.get<unsigned long long>();
      if (u <= static_cast<unsigned long long>(INT_MAX)) {
        out = static_cast<int>(u);
        return;
      }
    } else {
      auto s = v.get<long long>();
      if (s >= INT_MIN && s <= INT_MAX) {
        out = static_cast<int>(s);
        return;
      }
    }
    fail(jsonName, where(row, member) + ": integer " + fh::jsonExcerpt(v) + " is out of the 32-bit range");
    return;
  }
  if (v.is_number_float()) {
    // Writers sometimes emit 3.0 for 3; anything with a fraction is not an int cell.
    double d = v.get<double>();
    // 3.0 is stored as 3, while 1.5 fails the fraction test and 3e9, though whole, fails the range
    // test. The range must be tested before the cast, because converting a double that does not
    // fit in an int is undefined.
    if (std::trunc(d) == d && d >= INT_MIN && d <= INT_MAX) {
      out = static_cast<int>(d);
      return;
    }
  }
  fail(jsonName, where(row, member) + ": expected int, found " + describe(v));
}

void JsonUtils::readMember(const std::string& jsonName, size_t row, const char* member, const nlohmann::json& v, float& out) {
  if (v.is_number()) {
    const double d = v.get<double>();
    // 1e39 is a fine double but no float: it would reach the battle as infinity.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
      fail(jsonName, where(row, member) + ": real " + fh::jsonExcerpt(v) + " is out of the 32-bit float range");
      return;
    }
    out = static_cast<float>(d);
    return;
  }
  fail(jsonName, where(row, member) + ": expected float, found " + describe(v));
}

// Numbers are not converted to text: a cell holding 12 is an error and out keeps its value.
void JsonUtils::readMember(const std::string& jsonName, size_t row, const char* member, const nlohmann::json& v, std::string& out) {
  if (v.is_string()) {
    out = v.get<std::string>();
    return;
  }
  fail(jsonName, where(row, member) + ": expected text, found " + describe(v));
}
