/*
 * Checks how JSON tables become typed rows and how load failures are recorded. The tests load
 * tables, then compare the rows with the error list that JsonUtils shares between loads, which
 * errorWith searches by message fragments. Faulty input comes from the "broken" fixture, chosen
 * before the load, or from a hero.json written into a temporary root. Several tests also capture
 * the log, where the recorded message must appear word for word.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>

#include "engine/core/log.h"
#include "support/harness.h"
#include "tests/game/data/TableFixture.h"

namespace {

class JsonUtilsTest : public TableFixture {
protected:
  // The one recorded error that mentions every fragment, or "" when there is none.
  static std::string errorWith(const std::vector<std::string>& fragments) {
    for (const TableLoadError& e : JsonUtils::errors()) {
      // Every fragment must occur in the same message, in any order, so parts spread over two
      // errors do not match. The first matching error wins.
      bool all = std::all_of(fragments.begin(), fragments.end(),
                             [&](const std::string& f) { return e.message.find(f) != std::string::npos; });
      if (all) return e.message;
    }
    return "";
  }
};

TEST_F(JsonUtilsTest, MembersFillFieldsOfTheSameNameInFileOrder) {
  auto rows = JsonUtils::loadJsonToList<HeroConfigData>("hero");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, 1);
  EXPECT_EQ(rows[0].name, "hero_name_1");
  EXPECT_EQ(rows[0].mp, 100);
  EXPECT_FLOAT_EQ(rows[0].frameAddMP, 0.5f);
  EXPECT_FLOAT_EQ(rows[0].atkRange, 6.5f);
  EXPECT_EQ(rows[0].skillRange, 4);
  EXPECT_EQ(rows[0].isCanUse, 1);
  EXPECT_EQ(rows[1].id, 2);
  EXPECT_EQ(rows[2].name, "hero_name_dup");
  // Snake-case and odd column names map letter for letter.
  auto levels = JsonUtils::loadJsonToList<MapLevelData>("mapLevel");
  ASSERT_FALSE(levels.empty());
  EXPECT_FLOAT_EQ(levels[1].add_hp, 1.5f);
  EXPECT_EQ(levels[1].add_gold, 80);
  EXPECT_EQ(levels[0].camareHighPoint, "0,18,-15");
  // The error list covers both loads above, so neither table may have recorded anything.
  EXPECT_TRUE(JsonUtils::errors().empty());
}

TEST_F(JsonUtilsTest, AbsentMembersLoadAsZeroOrEmpty) {
  auto heroes = JsonUtils::loadJsonToList<HeroConfigData>("hero");
  ASSERT_GE(heroes.size(), 2u);
  EXPECT_EQ(heroes[1].isCanUse, 0);          // int
  EXPECT_EQ(heroes[1].frameReduceMP, 0.0f);  // float
  auto dup = heroes[2];
  EXPECT_EQ(dup.skillRange, 0);
  auto skins = JsonUtils::loadJsonToList<SkinData>("skin");
  ASSERT_EQ(skins.size(), 2u);
  EXPECT_EQ(skins[1].getMethod, 0);
  // Exact comparison: the loaded value must be the very float that the literal 0.15f gives.
  EXPECT_EQ(skins[1].addHP, 0.15f);
  // An absent member is not an error; the zeros above leave no trace in the list.
  EXPECT_TRUE(JsonUtils::errors().empty());
}

TEST_F(JsonUtilsTest, WrongMemberTypeNamesFileRowAndMemberAndKeepsTheRow) {
  useFixture("broken");
  fh::LogCapture log;
  auto rows = JsonUtils::loadJsonToList<HeroLevelData>("heroLevel");
  ASSERT_EQ(rows.size(), 3u);  // the other rows keep their place
  // Only the bad member falls back to 0; atk in the same row still loads.
  EXPECT_EQ(rows[1].hp, 0);
  EXPECT_EQ(rows[1].atk, 12);
  EXPECT_EQ(rows[2].hp, 140);
  // Row numbers in messages count from 0, so "row 1" is rows[1]. One message has to carry the
  // file, row, quoted member, expected type and found type.
  std::string msg = errorWith({"datas/heroLevel", "row 1", "\"hp\"", "expected int", "string"});
  EXPECT_FALSE(msg.empty());
  EXPECT_TRUE(log.contains(msg));
}

TEST_F(JsonUtilsTest, EveryKindOfBadCellIsReported) {
  useFixture("broken");
  auto rows = JsonUtils::loadJsonToList<EnemyConfigData>("enemy");
  ASSERT_EQ(rows.size(), 4u);
  struct Case {
    int row;
    const char* member;
    const char* what;
  };
  // One bad cell per row, each in a different way. The last is a number that does not fit the int
  // field.
  for (const Case& c : {Case{0, "speed", "expected float"}, Case{1, "id", "expected int"},
                        Case{2, "name", "expected text"}, Case{3, "hp", "out of the 32-bit range"}}) {
    SCOPED_TRACE(c.member);
    EXPECT_FALSE(errorWith({"datas/enemy", "row " + std::to_string(c.row), std::string("\"") + c.member + "\"", c.what}).empty());
  }
  // Four cases, four errors: no cell is reported twice and no good cell is refused.
  EXPECT_EQ(JsonUtils::errors().size(), 4u);
  EXPECT_EQ(rows[1].id, 0);
  // Row 3 keeps its id although its hp was refused.
  EXPECT_EQ(rows[3].id, 4);
}

TEST_F(JsonUtilsTest, UnusableFilesGiveAnEmptyTableAndAClearError) {
  useFixture("broken");
  struct Case {
    const char* table;
    const char* what;
  };
  // In "skin" a single row that is not an object empties the whole table, whereas a bad cell costs
  // one field.
  for (const Case& c : {Case{"material", "missing"}, Case{"map", "expected a JSON array"},
                        Case{"hero", "not valid JSON"}, Case{"skin", "row 1 is not a JSON object"}}) {
    SCOPED_TRACE(c.table);
    // Errors pile up across loads, so without this the count of exactly one below would fail from
    // the second case on.
    JsonUtils::clearErrors();
    fh::LogCapture log;
    size_t rows = 0;
    std::string t = c.table;
    // The row type is a template argument fixed at compile time, so the run-time name selects one
    // of four separate calls.
    if (t == "material") rows = JsonUtils::loadJsonToList<MaterialData>(t).size();
    if (t == "map") rows = JsonUtils::loadJsonToList<MapData>(t).size();
    if (t == "hero") rows = JsonUtils::loadJsonToList<HeroConfigData>(t).size();
    if (t == "skin") rows = JsonUtils::loadJsonToList<SkinData>(t).size();
    EXPECT_EQ(rows, 0u);
    // Fatal on mismatch, because the next line reads element 0.
    ASSERT_EQ(JsonUtils::errors().size(), 1u);
    const TableLoadError& e = JsonUtils::errors()[0];
    EXPECT_EQ(e.table, "datas/" + t);
    EXPECT_NE(e.message.find("datas/" + t), std::string::npos) << e.message;
    EXPECT_NE(e.message.find(c.what), std::string::npos) << e.message;
    EXPECT_TRUE(log.contains(e.message));
  }
}

// A whole file or one cell nested 100,000 deep: a named error naming file (and row and member for
// a cell), a short message, and no crash while the message is written.
TEST_F(JsonUtilsTest, DeeplyNestedTablesAndCellsAreRefusedByName) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> fragments;
  };
  // The limit is 128 levels. In the whole file the 129th bracket breaks it, hence column 129. In
  // the deep cell 19 characters come first and the outer array and object use 2 levels, so the
  // 127th bracket breaks it at column 19 + 127 = 146. The 100-deep cell reaches only 102 levels,
  // so it parses and fails on its type instead.
  const std::vector<Case> cases = {
      {"whole file", deep, {"datas/hero: line 1, column 129: JSON nested deeper than 128 levels"}},
      {"one cell", "[{\"id\": 1, \"name\": " + std::string(100, '[') + std::string(100, ']') + "}]",
       {"datas/hero", "row 0", "\"name\"", "expected text, found array"}},
      {"a cell 100,000 deep", "[{\"id\": 1, \"name\": " + deep + "}]",
       {"datas/hero: line 1, column 146: JSON nested deeper than 128 levels"}},
      {"a long cell", "[{\"id\": 1, \"name\": \"" + std::string(100000, 'x') + "\", \"mp\": \"" + std::string(100000, 'x') + "\"}]",
       {"datas/hero", "row 0", "\"mp\"", "expected int, found"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fh::test::TempDir root;
    std::filesystem::create_directories(root.path() / "datas");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the load reads it.
    std::ofstream(root.path() / "datas/hero.json") << c.text;
    fh::resources().setRoots({root.path()});
    resetAllTables();
    fh::LogCapture log;
    (void)JsonUtils::loadJsonToList<HeroConfigData>("hero");
    std::string message = errorWith({c.fragments.begin(), c.fragments.end()});
    EXPECT_FALSE(message.empty()) << (JsonUtils::errors().empty() ? "no error" : JsonUtils::errors()[0].message);
    // Keeps the message from quoting a cell of 100,000 characters in full.
    EXPECT_LT(message.size(), 300u);
    EXPECT_TRUE(log.contains(message));
  }
}

TEST_F(JsonUtilsTest, LoadAllTablesReportsEveryBrokenTable) {
  EXPECT_TRUE(loadAllTables().empty());
  EXPECT_FALSE(WeaponEntity::getInstance()->dataList.empty());

  useFixture("broken");
  std::vector<std::string> errors = loadAllTables();
  auto mentions = [&](const std::string& table) {
    // rfind with position 0 tests for a prefix only. The colon keeps "hero" from matching a
    // message about "datas/heroLevel:".
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string& m) { return m.rfind("datas/" + table + ":", 0) == 0; });
  };
  for (const char* t : {"hero", "map", "skin", "heroLevel", "enemy", "material", "userLevel"}) EXPECT_TRUE(mentions(t)) << t;
  // A table that failed once stays reported: start-up may ask after something else loaded it.
  EXPECT_EQ(loadAllTables(), errors);
}

}  // namespace
