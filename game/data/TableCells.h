#pragma once
// Text forms that some table cells carry.
//  material amount: "<material id>:<count>", e.g. "1:500" (500 gold); the count may be negative
//  material list:   amounts joined by ';', e.g. "1:500;2:20"
//  cooldown text:   whole seconds in decimal (shop type 1 `pay`)
//  coordinate text: reals joined by ',' with '.' as decimal point, e.g. "1.5,-2,0"
// A malformed cell is logged with its text and left out; nothing throws.
#include <optional>
#include <string_view>
#include <vector>

struct MaterialAmount {
  int id = 0;
  int count = 0;
  bool operator==(const MaterialAmount&) const = default;
};

class TableCells {
public:
  // Decimal 32-bit integer with an optional sign; surrounding spaces are allowed. None when the
  // text is not such a number (nothing is logged: the callers below say what the cell was).
  static std::optional<int> parseInt(std::string_view text);
  // Same for a 32-bit real.
  static std::optional<float> parseFloat(std::string_view text);

  // Split at ':'; part one is the id, part two the count, further parts are ignored.
  // None (and a log line) when either part is missing or not an integer.
  static std::optional<MaterialAmount> parseMaterialAmount(std::string_view text);
  // Split at ';' and parse every part as an amount, in order. With skipEmpty, empty parts
  // (leading, trailing or doubled ';') are passed over silently; otherwise they are logged and
  // left out like any other malformed part.
  static std::vector<MaterialAmount> parseMaterialList(std::string_view text, bool skipEmpty = false);

  // Split at ',' and parse every part as a real; a malformed part is logged and reads 0 so the
  // others keep their position (x, y, z).
  static std::vector<float> parseCoordinateText(std::string_view text);
};
