// The start-up check of the tables' content: each way a table can pass the loader and still
// break the battle gives one named error with file, row and column, and start-up refuses.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/resources.h"
#include "game/data/GameData.h"
#include "game/data/TableContent.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "support/harness.h"
#include "tests/game/data/UserDataFixture.h"

namespace {

using nlohmann::json;

// Reads a shipped table as it stands, so each case changes one thing in otherwise shipped data. A
// file that cannot be opened leaves the text empty, and json::parse throws on it.
json shipped(const std::string& table) {
  std::ifstream in(std::string(FH_RESOURCES_DIR) + "/datas/" + table + ".json");
  std::stringstream ss;
  ss << in.rdbuf();
  return json::parse(ss.str());
}

struct Case {
  const char* name;
  const char* table;                 // the shipped table changed by `change`
  std::function<void(json&)> change;
  std::string expected;              // the whole message, or the start of it
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Row numbers in the messages count from 0. A copy of row 0 appended to the four heroes lands at
// row 4, and erasing index 4 of mapLevel takes away level 5. Where the expected text stops at "row
// ", the number is left open, so the case does not depend on where that row sits in the shipped
// table.
std::vector<Case> cases() {
  // Captures by copy because the returned function runs long after this call, when its arguments
  // are gone.
  auto set = [](size_t row, const char* column, json value) {
    return [=](json& t) { t[row][column] = value; };
  };
  return {
      {"duplicated hero id", "hero", [](json& t) { t.push_back(t[0]); },
       "datas/hero: row 4, column \"id\": duplicate key 1 (first in row 0); lookups would never reach this row"},
      {"duplicated map level", "mapLevel", [](json& t) { t[1]["level"] = 1; },
       "datas/mapLevel: row 1, column \"level\": duplicate key (1, 1) (first in row 0)"},
      {"duplicated text key", "language", [](json& t) { t.push_back(t[3]); }, "datas/language: row "},
      {"empty gameBuff", "gameBuff", [](json& t) { t = json::array(); },
       "datas/gameBuff: empty table; the buff choice after level 1 would have nothing to offer"},
      {"empty userLevel", "userLevel", [](json& t) { t = json::array(); }, "datas/userLevel: empty table"},
      {"empty language", "language", [](json& t) { t = json::array(); }, "datas/language: empty table"},
      {"empty heroPoint", "heroPoint", [](json& t) { t = json::array(); }, "datas/heroPoint: empty table"},
      {"a missing level of a theme", "mapLevel", [](json& t) { t.erase(4); },
       "datas/map: row 0, column \"allLevel\": map 1 has 16 levels but no datas/mapLevel row for level 5"},
      {"enemy hp 0", "enemy", set(2, "hp", 0), "datas/enemy: row 2, column \"hp\": hit points must be above 0, found 0"},
      {"enemy hp below 0", "enemy", set(0, "hp", -40), "datas/enemy: row 0, column \"hp\": hit points must be above 0, found -40"},
      {"hero mp 0", "hero", set(1, "mp", 0), "datas/hero: row 1, column \"mp\": full mana must be above 0, found 0"},
      {"hero mp below 0", "hero", set(3, "mp", -1), "datas/hero: row 3, column \"mp\": full mana must be above 0, found -1"},
      {"a skin of a missing hero", "skin", set(5, "hero", 9), "datas/skin: row 5, column \"hero\": hero 9 has no row in datas/hero"},
      {"a weapon of a missing hero", "weapon", set(0, "hero", 0), "datas/weapon: row 0, column \"hero\": hero 0 has no row"},
      {"a speed past the float range", "hero", set(0, "speed", 1e39),
       "datas/hero: row 0, column \"speed\": real 1e+39 is out of the 32-bit float range"},
      {"a reach past the float range", "enemy", set(4, "atkRange", -1e308),
       "datas/enemy: row 4, column \"atkRange\": real -1e+308 is out of the 32-bit float range"},
      {"a hero without a free weapon", "weapon", [](json& t) { t[4]["getMethod"] = 1; t[4]["pay"] = "1:10"; },
       "datas/hero: row 1, column \"id\": hero 2 has no free row (getMethod 0) in datas/weapon"},
      {"a price in a material without a row", "shop", [](json& t) {
         // Only the first row of type 2 is changed; the break keeps the case to a single bad
         // price.
         for (json& row : t)
           if (row["type"] == 2) { row["pay"] = "7:50"; break; }
       }, "datas/shop: row "},
      {"player levels out of order", "userLevel", [](json& t) { std::swap(t[1], t[2]); }, "datas/userLevel: row 2, column \"level\": levels must rise"},
      {"a hero without a skill level", "skill", [](json& t) { t.erase(t.size() - 1); },
       "datas/hero: row 3, column \"id\": hero 4 has no datas/skill row for skill level 3"},
      {"a reward with an empty entry", "giftKey", set(0, "reward", "1:100;;2:5"), "datas/giftKey: row 0, column \"reward\""},
      {"no default language", "languageList", [](json& t) { t.erase(0); }, "datas/languageList: no row for language 1"},
  };
}

class TableContentTest : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    // The test's own folder comes first, so the changed table is found there while the others
    // still come from the shipped folders.
    fh::resources().setRoots({root.path(), FH_RESOURCES_DIR, FH_GENERATED_DIR});
    userdata_test::resetProfileState();
  }
  void TearDown() override {
    // Loaded tables are dropped along with the profile, or the broken one would stay in use for
    // the next test.
    userdata_test::resetProfileState();
    fh::resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
  }
  void write(const std::string& table, const json& rows) {
    std::filesystem::create_directories(root.path() / "datas");
    std::ofstream(root.path() / "datas" / (table + ".json")) << rows.dump(1);
  }
  fh::test::TempDir root;
  // Kept apart from the tables' folder: the profile's save would go here if start-up got that far.
  fh::test::TempDir data;
};

TEST_P(TableContentTest, IsANamedErrorAndStartUpRefuses) {
  const Case& c = GetParam();
  json t = shipped(c.table);
  c.change(t);
  write(c.table, t);
  fh::setDataDir(data.path());
  std::string error;
  EXPECT_FALSE(loadGameData(error));
  // A search, not an equality: text after the expected part and errors for other tables do not
  // fail the case.
  EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  EXPECT_EQ(UserData::getInstance()->getName(), "") << "the profile is not read";
  fh::setDataDir({});
}

// GoogleTest allows only letters, digits and underscores in these names, so "hero mp 0" becomes
// "hero_mp_0". The cast matters because std::isalnum is undefined for a negative char.
INSTANTIATE_TEST_SUITE_P(Broken, TableContentTest, ::testing::ValuesIn(cases()), [](const auto& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

// The counterpart of the broken cases: the unchanged tables must give no error, and each one found
// is reported as a failure of its own. The reset before makes the check read from these roots, and
// the one after leaves nothing loaded.
TEST(TableContent, TheShippedTablesPass) {
  fh::resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
  resetAllTables();
  for (const std::string& e : checkTableContent()) ADD_FAILURE() << e;
  resetAllTables();
}

}  // namespace
