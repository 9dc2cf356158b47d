/*
 * Turns the text of table cells into numbers, material amounts and coordinate lists. A cell is cut
 * at its separator into views of the caller's text, and each piece goes through one strict number
 * parser. A failure comes back as an empty optional, which the calling method logs together with
 * the text.
 */
#include "game/data/TableCells.h"

#include <charconv>
#include <string>

#include "engine/core/log.h"

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Keeps empty parts and returns at least one: "1:500;" cut at ';' gives "1:500" and "", and an
// empty text gives one empty part. parseMaterialAmount relies on that when it reads parts[0]
// unchecked.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

template <class N>
std::optional<N> parseNumber(std::string_view text) {
  text = trim(text);
  // std::from_chars takes a leading minus but no plus, so the plus is dropped by hand.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  N value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text: "12x" stops early and an out-of-range value sets ec,
  // and both give none.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int> TableCells::parseInt(std::string_view text) { return parseNumber<int>(text); }

std::optional<float> TableCells::parseFloat(std::string_view text) { return parseNumber<float>(text); }

std::optional<MaterialAmount> TableCells::parseMaterialAmount(std::string_view text) {
  auto parts = split(text, ':');
  std::optional<int> id = parseInt(parts[0]);
  std::optional<int> count = parts.size() >= 2 ? parseInt(parts[1]) : std::nullopt;
  if (!id || !count) {
    fh::log().error("bad material amount \"{}\" (expected id:count)", text);
    return std::nullopt;
  }
  return MaterialAmount{*id, *count};
}

std::vector<MaterialAmount> TableCells::parseMaterialList(std::string_view text, bool skipEmpty) {
  std::vector<MaterialAmount> list;
  for (std::string_view part : split(text, ';')) {
    // Tested before any trimming, so a part made of spaces is not empty here and is logged as
    // malformed.
    if (skipEmpty && part.empty()) continue;
    if (auto amount = parseMaterialAmount(part)) list.push_back(*amount);
    else fh::log().error("material list \"{}\": part \"{}\" left out", text, part);
  }
  return list;
}

std::vector<float> TableCells::parseCoordinateText(std::string_view text) {
  std::vector<float> values;
  for (std::string_view part : split(text, ',')) {
    std::optional<float> v = parseFloat(part);
    if (!v) fh::log().error("bad coordinate \"{}\" in \"{}\", read as 0", part, text);
    values.push_back(v.value_or(0.0f));
  }
  return values;
}
