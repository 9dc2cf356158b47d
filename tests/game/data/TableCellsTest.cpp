/*
 * Pins how TableCells turns cell text from the tables into material amounts, lists, integers and
 * coordinates, and when it logs a bad cell. Single values that do not parse come back as an empty
 * optional, while lists and coordinates still return a result, with an empty list part dropped or
 * a bad coordinate zeroed.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/data/TableCells.h"

namespace {

using List = std::vector<MaterialAmount>;

TEST(TableCellsTest, MaterialAmount) {
  struct Case {
    const char* text;
    std::optional<MaterialAmount> want;
  };
  for (const Case& c : {
           Case{"1:500", MaterialAmount{1, 500}},
           Case{"2:-5", MaterialAmount{2, -5}},     // a grant may take material away
           Case{"10:3:99", MaterialAmount{10, 3}},  // further parts ignored
           Case{"1", std::nullopt},
           Case{"", std::nullopt},
           Case{"a:1", std::nullopt},
           Case{"1:1.5", std::nullopt},
           Case{"1:99999999999", std::nullopt},
       }) {
    // A fresh capture for each case, so the log line of one bad text cannot count for the next.
    fh::LogCapture log;
    EXPECT_EQ(TableCells::parseMaterialAmount(c.text), c.want) << c.text;
    EXPECT_EQ(log.contains("bad material amount"), !c.want.has_value()) << c.text;
  }
}

TEST(TableCellsTest, MaterialList) {
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(TableCells::parseMaterialList("1:100;2:5"), (List{{1, 100}, {2, 5}}));
  EXPECT_EQ(TableCells::parseMaterialList("2:20"), (List{{2, 20}}));
  // Only the profile's grant skips empty parts silently; elsewhere they are reported.
  EXPECT_EQ(TableCells::parseMaterialList(";1:100;;2:5;", true), (List{{1, 100}, {2, 5}}));
  fh::LogCapture log;
  EXPECT_EQ(TableCells::parseMaterialList("1:100;;2:5"), (List{{1, 100}, {2, 5}}));
  EXPECT_TRUE(log.contains("material list \"1:100;;2:5\""));
  log.clear();
  EXPECT_EQ(TableCells::parseMaterialList(";1:100;;2:5;", true), (List{{1, 100}, {2, 5}}));
  EXPECT_TRUE(log.lines().empty());
}

TEST(TableCellsTest, CooldownAndCoordinateText) {
  EXPECT_EQ(TableCells::parseInt("300"), 300);
  EXPECT_EQ(TableCells::parseInt("3OO"), std::nullopt);
  EXPECT_EQ(TableCells::parseCoordinateText("1.5,-2"), (std::vector<float>{1.5f, -2.0f}));
  EXPECT_EQ(TableCells::parseCoordinateText("0,18,-15"), (std::vector<float>{0.0f, 18.0f, -15.0f}));
  fh::LogCapture log;
  // The bad middle part becomes 0 and keeps its place, so 3 stays the third coordinate.
  EXPECT_EQ(TableCells::parseCoordinateText("1,x,3"), (std::vector<float>{1.0f, 0.0f, 3.0f}));
  EXPECT_TRUE(log.contains("bad coordinate \"x\""));
}

}  // namespace
