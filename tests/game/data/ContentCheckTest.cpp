// Checks the shipped configuration tables themselves: the code trusts them (lookups that find
// nothing return none and most callers do not check), so every rule the code relies on, every
// cross reference and the intended economy are enforced here on the real files. The JSON is read
// directly, not through the table classes, so that a misspelt or mistyped column is caught too:
// the loader would silently leave such a field at 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/resources.h"
#include "game/data/Tables.h"

namespace {

using nlohmann::json;

// The trailing slash lets loadTable() append a bare table name.
const std::string kDataDir = std::string(FH_RESOURCES_DIR) + "/datas/";

// Reports a file that is missing, unparsable or not an array, then hands back an empty array, so
// the caller's loops simply have no rows and the run goes on to the other checks.
json loadTable(const std::string& name) {
  std::ifstream in(kDataDir + name + ".json");
  if (!in) {
    ADD_FAILURE() << "missing table " << kDataDir << name << ".json";
    return json::array();
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions off, a syntax error gives a discarded value instead of a throw, which the next
  // test turns into a named failure.
  json doc = json::parse(ss.str(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_array()) {
    ADD_FAILURE() << name << ".json is not a JSON array";
    return json::array();
  }
  return doc;
}

// Each table parsed once for the whole suite.
const json& table(const std::string& name) {
  // Map nodes stay where they are when more tables are added, so a test can hold references to
  // several tables and pointers to their rows at once. A table that failed to load is cached as an
  // empty array too, so its load failure is reported once, in the test that asks for it first.
  static std::map<std::string, json> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, loadTable(name)).first;
  return it->second;
}

// Cell readers. A missing or mistyped member reads 0 / empty here; the schema test below is the
// one that reports it, so the other checks do not bury it under repeats.
int I(const json& row, const char* col) {
  // A fractional number passes here and is cut, so 2.5 reads as 2; telling whole from fractional
  // cells is left to the schema test. A boolean is not a number in JSON and reads as 0.
  auto it = row.find(col);
  return it != row.end() && it->is_number() ? it->get<int>() : 0;
}
float F(const json& row, const char* col) {
  // Whole numbers are welcome here: a cell written as 2 reads as 2.0.
  auto it = row.find(col);
  return it != row.end() && it->is_number() ? it->get<float>() : 0.f;
}
std::string S(const json& row, const char* col) {
  auto it = row.find(col);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// A member for messages; "(none)" when absent.
std::string M(const json& row, const char* col) {
  // dump() keeps the quotes around a text, so a message can tell an empty text from an absent
  // member.
  auto it = row.find(col);
  return it != row.end() ? it->dump() : std::string("(none)");
}

// Keeps empty parts, which is what makes the parsers below strict: "a;;b" gives three parts, "a;"
// gives "a" and an empty one, and an empty text gives a single empty part.
std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t pos = text.find(sep, start);
    parts.emplace_back(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
    if (pos == std::string_view::npos) break;
    // Continues behind the separator. If it was the last character, start equals the length and
    // the next round adds the empty final part.
    start = pos + 1;
  }
  return parts;
}

// Accepts a text only if the number fills it to the end. "12x" stops at the x, and a leading space
// or plus sign is refused by from_chars; a value too big for int comes back as an error code, not
// as a wrapped number.
std::optional<int> parseInt(std::string_view s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Same whole-text rule as parseInt(), with fractions and exponents allowed. from_chars ignores the
// locale, so the decimal sign is a point on every machine.
std::optional<float> parseFloat(std::string_view s) {
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Holds what the text said and no more: "1:-5" parses into it as well. Callers check that the id
// is a known material and that the count is positive.
struct Amount {
  int id;
  int count;
};

// Strict form of a material amount: exactly "<id>:<count>".
std::optional<Amount> parseAmount(std::string_view text) {
  // "1:500" gives id 1 and count 500. "1" has one part and "1:2:3" has three, so both are refused,
  // as is "1:" with its empty count.
  auto parts = split(text, ':');
  if (parts.size() != 2) return std::nullopt;
  auto id = parseInt(parts[0]);
  auto count = parseInt(parts[1]);
  if (!id || !count) return std::nullopt;
  return Amount{*id, *count};
}

// Strict material list: no empty entries, every entry an amount.
std::optional<std::vector<Amount>> parseList(std::string_view text) {
  // One bad entry refuses the whole list. "1:100;2:5" gives two amounts, while "1:100;" fails on
  // the empty part after the last separator. An empty text fails the same way, so a list that
  // comes back has at least one entry.
  std::vector<Amount> out;
  for (const auto& part : split(text, ';')) {
    auto a = parseAmount(part);
    if (!a) return std::nullopt;
    out.push_back(*a);
  }
  return out;
}

// Leaves the number of values to the caller, since a cell has two coordinates and a camera point
// three. A space after the comma is refused: "1, 2" gives nothing.
std::optional<std::vector<float>> parseCoords(std::string_view text) {
  std::vector<float> out;
  for (const auto& part : split(text, ',')) {
    auto v = parseFloat(part);
    if (!v) return std::nullopt;
    out.push_back(*v);
  }
  return out;
}

// Built from the table on each call, so tests fetch the set once before their loops.
std::set<int> materialIds() {
  std::set<int> ids;
  for (const auto& r : table("material")) ids.insert(I(r, "id"));
  return ids;
}

std::set<std::string> languageKeys() {
  std::set<std::string> keys;
  for (const auto& r : table("language")) keys.insert(S(r, "key"));
  return keys;
}

// The first match wins, and no match gives null. The result points into rows and is valid as long
// as they are, which for the cached tables means the rest of the run; callers also use the address
// as the identity of a row.
const json* findRow(const json& rows, const char* col, int value) {
  for (const auto& r : rows)
    if (r[col].get<int>() == value) return &r;
  return nullptr;
}

// The same for tables whose key is a pair, such as hero and level, hero and skill level, or theme
// and level.
const json* findRow(const json& rows, const char* col1, int v1, const char* col2, int v2) {
  for (const auto& r : rows)
    if (r[col1].get<int>() == v1 && r[col2].get<int>() == v2) return &r;
  return nullptr;
}

// Takes the last row for the highest, which holds as long as the levels ascend;
// UserLevelsAscendFromZero checks that. An empty table gives 0, and loops up to this level then do
// nothing.
int maxUserLevel() { return table("userLevel").empty() ? 0 : I(table("userLevel").back(), "level"); }

// ---------------------------------------------------------------- the game's own loader

// The same files through the game's table classes: nothing may be reported, and a few lookups
// must see what the files say.
TEST(ContentLoader, ShippedTablesLoadWithoutErrors) {
  // Resource roots and tables are shared by the whole process, so the roots are saved here and put
  // back at the end. The checks in between are all of the EXPECT kind: an ASSERT would return
  // early and leave the changed roots to later tests.
  auto savedRoots = fh::resources().roots();
  fh::resources().setRoots({FH_RESOURCES_DIR});
  // Drops whatever an earlier test may have loaded from other roots, so that the lookups below see
  // the shipped files.
  resetAllTables();
  std::vector<std::string> errors = loadAllTables();
  for (const auto& e : errors) ADD_FAILURE() << e;
  // The second argument is the language id: 1 reads the CN column and 2 the US column.
  EXPECT_EQ(LanguageEntity::getInstance()->getDataById("get", 1), "领取");
  EXPECT_EQ(LanguageEntity::getInstance()->getDataById("get", 2), "Claim");
  EXPECT_EQ(UserLevelEntity::getInstance()->getMaxLevel(), 30);
  // Id 7 is a gap in the enemy ids, so it serves as the lookup that must find nothing.
  EXPECT_EQ(EnemyConfigEntity::getInstance()->getDataByName(7), nullptr);
  // Runs before the roots are put back, so that no later test starts with the tables loaded here.
  resetAllTables();
  fh::resources().setRoots(savedRoots);
}

// ---------------------------------------------------------------- schema

enum class Col { Int, Float, Text };
// The expected columns of one table. The table name is at once the file to load, the label in
// messages and the suffix of the test name.
struct Schema {
  const char* table;
  std::vector<std::pair<const char*, Col>> columns;
};

// A new column has to be entered here as well, or the row size check fails for every row of its
// table.
const std::vector<Schema>& schemas() {
  using enum Col;
  // Built on first use, so the list is ready whenever gtest asks for the parameters, whatever the
  // order of static initialisation.
  static const std::vector<Schema> s = {
      {"achievement", {{"id", Int}, {"desc", Text}, {"param1", Int}, {"param2", Int}, {"reward", Text}, {"type", Int}}},
      {"enemy",
       {{"id", Int}, {"name", Text}, {"isBoss", Int}, {"speed", Float}, {"hp", Int}, {"atk", Int},
        {"atkRange", Float}, {"chaseRange", Float}, {"atkSpeed", Float}, {"cd", Float}, {"isCanRepel", Int}}},
      {"gameBuff",
       {{"id", Int}, {"type", Int}, {"desc", Text}, {"value", Float}, {"quality", Int}, {"mode", Int}, {"icon", Text}}},
      {"giftKey", {{"id", Int}, {"key", Text}, {"reward", Text}}},
      {"hero",
       {{"id", Int}, {"name", Text}, {"type", Int}, {"mp", Int}, {"frameAddMP", Float}, {"frameReduceMP", Float},
        {"atkRange", Float}, {"skillRange", Int}, {"speed", Float}, {"isCanUse", Int}}},
      {"heroLevel",
       {{"id", Int}, {"level", Int}, {"hp", Int}, {"atk", Int}, {"skillDamage", Int}, {"atkSpeed", Float},
        {"suckBlood", Float}}},
      {"heroPoint", {{"id", Int}, {"point", Int}, {"value", Float}}},
      {"language", {{"key", Text}, {"CN", Text}, {"US", Text}}},
      {"languageList", {{"id", Int}, {"value", Text}, {"code", Text}}},
      {"map", {{"id", Int}, {"name", Text}, {"allLevel", Int}}},
      {"mapLevel",
       {{"theme", Int}, {"level", Int}, {"add_hp", Float}, {"add_atk", Float}, {"add_exp", Int}, {"add_gold", Int},
        {"isBoss", Int}, {"centerPos", Text}, {"worldScale", Float}, {"camareHighPoint", Text}}},
      {"material", {{"id", Int}, {"name", Text}}},
      {"shop", {{"id", Int}, {"type", Int}, {"reward", Text}, {"pay", Text}, {"icon", Text}, {"desc", Text}}},
      {"skill",
       {{"hero", Int}, {"skillLevel", Int}, {"name", Text}, {"desc", Text}, {"param1", Float}, {"pay", Text},
        {"icon", Text}}},
      {"skin",
       {{"id", Int}, {"hero", Int}, {"icon", Text}, {"material", Text}, {"getMethod", Int}, {"pay", Text},
        {"addHP", Float}, {"desc", Text}}},
      {"userLevel", {{"level", Int}, {"exp", Int}}},
      {"weapon",
       {{"id", Int}, {"hero", Int}, {"icon", Text}, {"material", Text}, {"getMethod", Int}, {"pay", Text},
        {"addAtk", Float}, {"desc", Text}}},
  };
  return s;
}

void PrintTo(const Schema& s, std::ostream* os) { *os << s.table; }

class ContentSchema : public ::testing::TestWithParam<Schema> {};

TEST_P(ContentSchema, EveryRowHasExactlyTheColumnsWithTheirTypes) {
  const Schema& s = GetParam();
  const json& rows = table(s.table);
  // Also stops the test when the file could not be loaded, which would otherwise leave no rows to
  // check and pass.
  ASSERT_FALSE(rows.empty()) << s.table;
  for (size_t i = 0; i < rows.size(); ++i) {
    const json& row = rows[i];
    ASSERT_TRUE(row.is_object()) << s.table << " row " << i;
    // The size and the lookups below work together: with as many members as listed columns and
    // each listed column present, there is no room for an extra or misspelt one.
    EXPECT_EQ(row.size(), s.columns.size()) << s.table << " row " << i << ": extra or missing members " << row.dump();
    for (const auto& [name, type] : s.columns) {
      auto it = row.find(name);
      if (it == row.end()) {
        ADD_FAILURE() << s.table << " row " << i << " lacks " << name;
        // There is no cell to look at, so the type check is left out and the remaining columns
        // still get theirs.
        continue;
      }
      switch (type) {
        // Stricter than the Float case: 1.0 fails as an Int, whereas 1 is fine as a Float.
        case Col::Int: EXPECT_TRUE(it->is_number_integer()) << s.table << " row " << i << " " << name << " = " << *it; break;
        case Col::Float: EXPECT_TRUE(it->is_number()) << s.table << " row " << i << " " << name << " = " << *it; break;
        case Col::Text: EXPECT_TRUE(it->is_string()) << s.table << " row " << i << " " << name << " = " << *it; break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Content, ContentSchema, ::testing::ValuesIn(schemas()),
                         [](const auto& info) { return std::string(info.param.table); });

// ---------------------------------------------------------------- heroes and levels

TEST(ContentHeroes, HoldsTheFourClassesAllUsable) {
  const json& heroes = table("hero");
  std::set<int> ids;
  for (const auto& h : heroes) {
    int id = I(h, "id");
    // insert() returns false in its second member when the id was already there, which is how
    // duplicates are found here and in the tests below.
    EXPECT_TRUE(ids.insert(id).second) << "duplicate hero " << id;
    EXPECT_EQ(I(h, "type"), id) << "the type must be the hero's class";
    EXPECT_NE(I(h, "isCanUse"), 0) << "hero " << id;
    EXPECT_GT(I(h, "mp"), 0) << "hero " << id;
    EXPECT_GT(F(h, "frameAddMP"), 0.f) << "hero " << id;
    EXPECT_GT(F(h, "atkRange"), 0.f) << "hero " << id;
    EXPECT_GT(F(h, "speed"), 2.f) << "hero " << id << ": the debug floor of the speed is 2";
  }
  EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4}));
  // Class rules that only work with the right numbers.
  const json* archer = findRow(heroes, "id", 1);
  const json* warrior = findRow(heroes, "id", 2);
  const json* assassin = findRow(heroes, "id", 3);
  const json* mage = findRow(heroes, "id", 4);
  // The comparisons below follow these pointers, so a missing hero has to end the test here.
  ASSERT_TRUE(archer && warrior && assassin && mage);
  EXPECT_GT(I(*warrior, "skillRange"), 0) << "the warrior's whirlwind needs a reach";
  EXPECT_GT(F(*assassin, "frameReduceMP"), 0.f) << "stealth must run dry";
  EXPECT_GT(F(*archer, "atkRange"), F(*warrior, "atkRange"));
  EXPECT_GT(F(*mage, "atkRange"), F(*assassin, "atkRange"));
}

TEST(ContentHeroes, EveryHeroHasALevelRowForEveryPlayerLevelAndGrows) {
  const json& levels = table("heroLevel");
  for (const auto& h : table("hero")) {
    int id = I(h, "id");
    // Starts afresh for each hero, so level 1 is compared with nothing and one hero's last level
    // is not held against the next hero's first.
    const json* prev = nullptr;
    for (int lv = 1; lv <= maxUserLevel(); ++lv) {
      const json* row = findRow(levels, "id", id, "level", lv);
      ASSERT_NE(row, nullptr) << "heroLevel lacks hero " << id << " level " << lv;
      EXPECT_GT(I(*row, "hp"), 0);
      EXPECT_GT(I(*row, "atk"), 0);
      EXPECT_GT(F(*row, "atkSpeed"), 0.f);
      EXPECT_GE(F(*row, "suckBlood"), 0.f);
      if (prev) {
        // Health must grow at each level, while attack may stay level but not drop.
        EXPECT_GT(I(*row, "hp"), I(*prev, "hp")) << "hero " << id << " level " << lv;
        EXPECT_GE(I(*row, "atk"), I(*prev, "atk")) << "hero " << id << " level " << lv;
      }
      prev = row;
    }
  }
}

TEST(ContentHeroes, UserLevelsAscendFromZero) {
  const json& rows = table("userLevel");
  ASSERT_FALSE(rows.empty());
  // Level 1 needs no experience, so a new profile already stands on the first row.
  EXPECT_EQ(I(rows[0], "level"), 1);
  EXPECT_EQ(I(rows[0], "exp"), 0);
  for (size_t i = 1; i < rows.size(); ++i) {
    // Steps of exactly one: with level 1 in front and 30 at the end, the table has no gaps and no
    // repeats.
    EXPECT_EQ(I(rows[i], "level"), I(rows[i - 1], "level") + 1) << "row " << i;
    EXPECT_GT(I(rows[i], "exp"), I(rows[i - 1], "exp")) << "row " << i;
  }
  EXPECT_EQ(maxUserLevel(), 30);
}

TEST(ContentHeroes, TalentBonusesCoverOneToTenPointsAndRise) {
  const json& rows = table("heroPoint");
  for (int stat = 0; stat <= 4; ++stat) {
    // Starting from 0 makes the first point's bonus positive as well, since each value must exceed
    // the one before.
    float prev = 0.f;
    for (int p = 1; p <= 10; ++p) {
      const json* row = findRow(rows, "id", stat, "point", p);
      ASSERT_NE(row, nullptr) << "heroPoint lacks stat " << stat << " point " << p;
      float v = F(*row, "value");
      EXPECT_GT(v, prev) << "stat " << stat << " point " << p << ": the whole bonus, not an increment";
      prev = v;
    }
    // prev now holds the ten-point value, the largest of a rising row, so this one test keeps the
    // whole stat below 1.
    EXPECT_LT(prev, 1.f) << "stat " << stat;
  }
  // The loops above prove that the wanted rows exist; this one proves that no row lies outside
  // stats 0 to 4 and points 1 to 10.
  for (const auto& r : rows) {
    EXPECT_GE(I(r, "id"), 0);
    EXPECT_LE(I(r, "id"), 4);
    EXPECT_GE(I(r, "point"), 1) << "zero points must have no row (no bonus)";
    EXPECT_LE(I(r, "point"), 10);
  }
}

// ---------------------------------------------------------------- skills, skins, weapons

// Volleys of the archer's three-volley skill clip that fly with a given param1.
int archerVolleys(float p) {
  // The result does not follow the size of p: 2 drops volleys two and three and leaves 1, 3 drops
  // the third and leaves 2, and other values leave all 3.
  int n = 0;
  for (int index = 1; index <= 3; ++index) {
    // Comparing floats for equality works because small whole numbers are held exactly; a p of 2.5
    // matches neither rule and lets all three fly.
    bool skipped = (p == 2.f && (index == 2 || index == 3)) || (p == 3.f && index == 3);
    if (!skipped) ++n;
  }
  return n;
}

TEST(ContentSkills, EveryHeroHasLevelsOneToThreeWithPricesAndKeys) {
  const json& skills = table("skill");
  auto mats = materialIds();
  auto keys = languageKeys();
  for (const auto& h : table("hero")) {
    int id = I(h, "id");
    for (int lv = 1; lv <= 3; ++lv) {
      const json* row = findRow(skills, "hero", id, "skillLevel", lv);
      // Level 1 needs its row too, for the name and the description, even though its price is
      // passed over below.
      ASSERT_NE(row, nullptr) << "skill lacks hero " << id << " level " << lv;
      EXPECT_TRUE(keys.count(S(*row, "name"))) << M(*row, "name");
      EXPECT_TRUE(keys.count(S(*row, "desc"))) << M(*row, "desc");
      if (lv == 1) continue;  // the level-1 price is never read
      auto price = parseAmount(S(*row, "pay"));
      // price is dereferenced right after, so a malformed cell has to end the test here.
      ASSERT_TRUE(price) << "hero " << id << " level " << lv << " pay " << M(*row, "pay");
      EXPECT_TRUE(mats.count(price->id)) << "unknown price material " << price->id;
      EXPECT_GT(price->count, 0);
    }
  }
  // Looks the other way: the loop above finds the wanted levels, and this one refuses rows outside
  // 1 to 3.
  for (const auto& r : skills) {
    EXPECT_GE(I(r, "skillLevel"), 1);
    EXPECT_LE(I(r, "skillLevel"), 3);
  }
}

TEST(ContentSkills, EachLevelIsStrongerThanTheOneBelow) {
  const json& skills = table("skill");
  // Reports a missing row under its hero and level and returns -1, so the other levels are still
  // checked.
  auto param = [&](int hero, int lv) {
    const json* r = findRow(skills, "hero", hero, "skillLevel", lv);
    if (!r) {
      ADD_FAILURE() << "skill lacks hero " << hero << " level " << lv;
      return -1.f;
    }
    return F(*r, "param1");
  };
  // Archer: param1 is read through the volley skip rule, so check what actually flies.
  EXPECT_EQ(archerVolleys(param(1, 1)), 1);
  // The archer's levels one, two and three must let 1, 2 and 3 volleys fly. Under the skip rule
  // that takes a param1 of 2, then 3, then a value that is neither, so comparing the raw numbers
  // would mislead.
  EXPECT_EQ(archerVolleys(param(1, 2)), 2);
  EXPECT_EQ(archerVolleys(param(1, 3)), 3);
  // Warrior: damage factor, cut to a whole number by the skill.
  EXPECT_EQ(static_cast<int>(param(2, 1)), 1);
  // The cast cuts the fraction, so any value from 2 up to just under 3 counts as factor 2 here.
  EXPECT_EQ(static_cast<int>(param(2, 2)), 2);
  EXPECT_EQ(static_cast<int>(param(2, 3)), 3);
  // Assassin: stun seconds.
  EXPECT_FLOAT_EQ(param(3, 1), 1.f);
  // Compared as a fraction, unlike the two cut values around it: half a second more or less makes
  // a difference for the stun.
  EXPECT_FLOAT_EQ(param(3, 2), 1.5f);
  EXPECT_FLOAT_EQ(param(3, 3), 2.f);
  // Mage: strikes after the first, cut to a whole number.
  EXPECT_EQ(static_cast<int>(param(4, 1)), 3);
  // Cut like the warrior's factor: 5.9 would still mean five strikes after the first.
  EXPECT_EQ(static_cast<int>(param(4, 2)), 5);
  EXPECT_EQ(static_cast<int>(param(4, 3)), 8);
}

// Skins and weapons follow the same rules and differ in the name of the bonus column, so one test
// body covers both.
struct GearTable {
  const char* name;
  const char* bonus;
};

void PrintTo(const GearTable& g, std::ostream* os) { *os << g.name; }

class ContentGear : public ::testing::TestWithParam<GearTable> {};

// Works in two passes: the first checks each row by itself and sorts the rows by hero, the second
// counts for each hero how its items are obtained and compares their bonuses.
TEST_P(ContentGear, EveryHeroHasFreeSoldAndSpecialItems) {
  const auto& [name, bonus] = GetParam();
  const json& rows = table(name);
  auto mats = materialIds();
  auto keys = languageKeys();
  std::set<int> ids;
  // Holds pointers into the cached table, in table order, so the second pass works on the same
  // rows without copying them.
  std::map<int, std::vector<const json*>> byHero;
  for (const auto& r : rows) {
    int id = I(r, "id");
    EXPECT_TRUE(ids.insert(id).second) << name << " duplicate id " << id;
    EXPECT_GT(id, 0);
    EXPECT_TRUE(findRow(table("hero"), "id", I(r, "hero"))) << name << " " << id << " of an unknown hero";
    EXPECT_TRUE(keys.count(S(r, "desc"))) << name << " " << id << " desc " << M(r, "desc");
    EXPECT_FALSE(S(r, "icon").empty());
    EXPECT_FALSE(S(r, "material").empty());
    float b = F(r, bonus);
    // The bonus is a fraction: 0 is allowed for the default item, and 1 or more is refused, so a
    // cell of 15 meant as 0.15 shows up.
    EXPECT_GE(b, 0.f);
    EXPECT_LT(b, 1.f);
    int method = I(r, "getMethod");
    // Method 1 means sold for a material, so pay must then hold a price. For other methods the
    // cell is not examined.
    if (method == 1) {
      auto price = parseAmount(S(r, "pay"));
      ASSERT_TRUE(price) << name << " " << id << " pay " << M(r, "pay");
      EXPECT_TRUE(mats.count(price->id)) << name << " " << id << " priced in unknown material " << price->id;
      EXPECT_GT(price->count, 0);
      EXPECT_GT(b, 0.f) << name << " " << id << ": an item for sale must give something";
    }
    byHero[I(r, "hero")].push_back(&r);
  }
  for (int hero = 1; hero <= 4; ++hero) {
    // Indexing creates an empty list for a hero without items; the missing default item then ends
    // the test below.
    const auto& items = byHero[hero];
    int free = 0, gold = 0, diamond = 0, special = 0;
    const json* firstFree = nullptr;
    for (const json* r : items) {
      int m = I(*r, "getMethod");
      if (m == 0) {
        ++free;
        if (!firstFree) firstFree = r;
      } else if (m == 1) {
        // Can be dereferenced unchecked because the first pass has already ended the test on a
        // sold item whose price does not parse.
        int mat = parseAmount(S(*r, "pay"))->id;
        // The comparison adds 1 or 0. Material 1 is gold and 2 is diamonds, as the material table
        // test confirms.
        gold += mat == 1;
        diamond += mat == 2;
      } else {
        ++special;
      }
    }
    // Has to come before the comparison loop, which reads the default item's bonus through this
    // pointer.
    ASSERT_NE(firstFree, nullptr) << name << ": hero " << hero << " has no default item";
    EXPECT_EQ(free, 1) << name << " hero " << hero;
    EXPECT_GE(gold, 1) << name << " hero " << hero;
    EXPECT_GE(diamond, 1) << name << " hero " << hero;
    EXPECT_GE(special, 1) << name << " hero " << hero;
    // Compares each other item with the default by address, so whatever is bought or earned beats
    // what the hero starts with, by a strictly greater bonus.
    for (const json* r : items)
      if (r != firstFree) {
        EXPECT_GT(F(*r, bonus), F(*firstFree, bonus)) << name << " " << M(*r, "id");
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Content, ContentGear,
                         ::testing::Values(GearTable{"skin", "addHP"}, GearTable{"weapon", "addAtk"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- enemies

TEST(ContentEnemies, HoldsEveryKindAndTheFourBosses) {
  const json& rows = table("enemy");
  std::set<int> ids, bosses;
  for (const auto& r : rows) {
    int id = I(r, "id");
    EXPECT_TRUE(ids.insert(id).second) << "duplicate enemy " << id;
    // The skill cooldown is required of bosses alone; the regular kinds may leave it at 0.
    if (I(r, "isBoss") == 1) {
      bosses.insert(id);
      EXPECT_GT(F(r, "cd"), 0.f) << "boss " << id << " would use its skill every frame";
    }
    EXPECT_GT(I(r, "hp"), 0) << id;
    EXPECT_GT(I(r, "atk"), 0) << id;
    EXPECT_GT(F(r, "speed"), 0.f) << id;
    EXPECT_GT(F(r, "atkRange"), 0.f) << id;
    EXPECT_GT(F(r, "chaseRange"), 0.f) << id;
    EXPECT_GT(F(r, "atkSpeed"), 0.f) << id;
  }
  // Exact sets, so a new enemy kind must be added here on purpose. Id 7 is missing from it, in
  // line with the loader test, which expects no enemy 7.
  EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(bosses, (std::set<int>{3, 6, 9, 12}));
}

TEST(ContentEnemies, BossesOutclassTheirFamilyAndSpidersAreFastest) {
  const json& rows = table("enemy");
  // Covers each id that get() is asked for below, because get() follows the pointer without
  // looking.
  for (int id : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}) ASSERT_NE(findRow(rows, "id", id), nullptr) << "enemy " << id;
  // Returns a copy of the row, not a reference, so results can be used freely inside one
  // expression.
  auto get = [&](int id) { return *findRow(rows, "id", id); };
  // Each boss against the regular kinds it leads.
  std::map<int, std::vector<int>> families = {{3, {1, 2}}, {6, {4, 5}}, {9, {8}}, {12, {10, 11}}};
  for (const auto& [boss, members] : families) {
    for (int m : members) {
      // For a regular kind with 100 health the boss needs at least 500. For one with 10 attack,
      // the two checks below allow the boss 11 to 30.
      EXPECT_GE(I(get(boss), "hp"), 5 * I(get(m), "hp")) << "boss " << boss << " vs " << m;
      EXPECT_GT(I(get(boss), "atk"), I(get(m), "atk")) << "boss " << boss << " vs " << m;
      // Fair: a boss hits harder, but not several times harder.
      EXPECT_LE(I(get(boss), "atk"), 3 * I(get(m), "atk")) << "boss " << boss << " vs " << m;
    }
  }
  // The fastest of all kinds except 4 and 5, bosses included. Boss 6 of the same family counts
  // among the others, so the two must outrun it as well.
  float fastestOther = 0.f;
  for (const auto& r : rows)
    if (I(r, "id") != 4 && I(r, "id") != 5) fastestOther = std::max(fastestOther, F(r, "speed"));
  EXPECT_GT(F(get(4), "speed"), fastestOther);
  EXPECT_GT(F(get(5), "speed"), fastestOther);
}

// ---------------------------------------------------------------- maps

TEST(ContentMaps, EveryMapHasItsLevelsWithUsableCells) {
  const json& maps = table("map");
  const json& levels = table("mapLevel");
  auto keys = languageKeys();
  std::set<int> mapIds;
  for (const auto& m : maps) {
    int id = I(m, "id");
    mapIds.insert(id);
    EXPECT_TRUE(keys.count(S(m, "name"))) << "map " << id;
    int all = I(m, "allLevel");
    // With no levels the loop below would not run at all and the map would pass unchecked.
    ASSERT_GT(all, 0) << "map " << id;
    for (int lv = 1; lv <= all; ++lv) {
      // Looks each level up by its number, so the order of the rows does not matter but a gap
      // does.
      const json* row = findRow(levels, "theme", id, "level", lv);
      ASSERT_NE(row, nullptr) << "mapLevel lacks map " << id << " level " << lv;
      auto centre = parseCoords(S(*row, "centerPos"));
      ASSERT_TRUE(centre) << "map " << id << " level " << lv << " centerPos " << M(*row, "centerPos");
      EXPECT_EQ(centre->size(), 2u);
      auto cam = parseCoords(S(*row, "camareHighPoint"));
      ASSERT_TRUE(cam) << "map " << id << " level " << lv << " camareHighPoint " << M(*row, "camareHighPoint");
      // Must stop the test on a wrong count, since the second value is read in the next check. The
      // first cell needs no such stop, as its values are not read.
      ASSERT_EQ(cam->size(), 3u);
      EXPECT_GE((*cam)[1], 20.f) << "the transition camera looks down from high above";
      EXPECT_GT(F(*row, "worldScale"), 0.f);
      EXPECT_GT(I(*row, "add_exp"), 0);
      EXPECT_GT(I(*row, "add_gold"), 0);
    }
  }
  EXPECT_EQ(mapIds, (std::set<int>{1, 2, 3, 4, 5})) << "the map screen has buttons for maps 1 to 5";
  // No stray rows: the battle goes on while a next row exists, so a row past allLevel
  // would make a level that the map screen and the achievements never count.
  for (const auto& r : levels) {
    // The reverse direction: the loop above goes from maps to level rows, this one from each row
    // back to its map.
    const json* m = findRow(maps, "id", I(r, "theme"));
    ASSERT_NE(m, nullptr) << "mapLevel row of unknown map " << M(r, "theme");
    EXPECT_GE(I(r, "level"), 1);
    EXPECT_LE(I(r, "level"), I(*m, "allLevel")) << "map " << M(r, "theme");
    // Compares addresses. The lookup gives the first row with this map and level, so a second row
    // with the same pair finds the other one and differs.
    EXPECT_EQ(&r, findRow(levels, "theme", I(r, "theme"), "level", I(r, "level")))
        << "duplicate mapLevel " << M(r, "theme") << "/" << M(r, "level");
  }
}

TEST(ContentMaps, TheFirstMapEndsEachActWithItsBoss) {
  const json* map1 = findRow(table("map"), "id", 1);
  ASSERT_NE(map1, nullptr);
  EXPECT_EQ(I(*map1, "allLevel"), 16);
  std::set<int> bossLevels;
  for (const auto& r : table("mapLevel"))
    if (I(r, "theme") == 1 && I(r, "isBoss") == 1) bossLevels.insert(I(r, "level"));
  // Every fourth level of the sixteen is a boss. As the set must match exactly, a boss row
  // anywhere else on map 1 fails too.
  EXPECT_EQ(bossLevels, (std::set<int>{4, 8, 12, 16}));
}

TEST(ContentMaps, DifficultyRisesLevelByLevelAndMapByMap) {
  const json& levels = table("mapLevel");
  // Carries the first level's health bonus from one map to the next. Maps are taken in table
  // order, so the rows of the map table must stand from easy to hard.
  float prevMapStart = 0.f;
  for (const auto& m : table("map")) {
    int id = I(m, "id");
    // Reset for each map: a later map may start below the last level of the map before, as long as
    // it starts above that map's first level.
    float prevHp = 0.f, prevAtk = 0.f;
    for (int lv = 1; lv <= I(m, "allLevel"); ++lv) {
      const json* row = findRow(levels, "theme", id, "level", lv);
      ASSERT_NE(row, nullptr) << "mapLevel lacks map " << id << " level " << lv;
      const json& r = *row;
      float hp = F(r, "add_hp"), atk = F(r, "add_atk");
      EXPECT_GT(hp, prevHp) << "map " << id << " level " << lv;
      EXPECT_GT(atk, prevAtk) << "map " << id << " level " << lv;
      // Compares the openings of neighbouring maps by health bonus alone, then keeps this one for
      // the next map.
      if (lv == 1) {
        EXPECT_GT(hp, prevMapStart) << "map " << id << " starts easier than the map before";
        prevMapStart = hp;
      }
      prevHp = hp;
      prevAtk = atk;
    }
  }
}

// ---------------------------------------------------------------- battle buffs

TEST(ContentBuffs, CoverEveryEffectAndEnoughOfEachRarity) {
  const json& rows = table("gameBuff");
  std::set<int> ids, types;
  std::map<int, int> perQuality;
  // Keeps the strongest value where several buffs share an effect and a quality, so the comparison
  // at the end is between the best cards of each rarity.
  std::map<std::pair<int, int>, float> best;  // (type, quality) -> value
  for (const auto& r : rows) {
    int id = I(r, "id");
    EXPECT_TRUE(ids.insert(id).second) << "duplicate buff " << id;
    int type = I(r, "type");
    int q = I(r, "quality");
    EXPECT_GE(type, 1) << id;
    EXPECT_LE(type, 13) << id;
    EXPECT_GE(q, 1) << id;
    EXPECT_LE(q, 3) << id;
    EXPECT_GT(F(r, "value"), 0.f) << id;
    EXPECT_FALSE(S(r, "desc").empty()) << id;
    EXPECT_FALSE(S(r, "icon").empty()) << id;
    types.insert(type);
    ++perQuality[q];
    // Indexing creates the entry as 0 the first time, and since values are meant to be positive
    // the first one replaces it.
    best[{type, q}] = std::max(best[{type, q}], F(r, "value"));
  }
  EXPECT_GE(rows.size(), 24u);
  // Types are held to 1 to 13 above, so 13 different ones means that no effect is left out.
  EXPECT_EQ(types.size(), 13u);
  // One screen deals at most six buffs (a deal and a re-deal), possibly all from one pool.
  for (int q = 1; q <= 3; ++q) EXPECT_GE(perQuality[q], 6) << "quality " << q;
  // Rarer cards of the same effect are stronger.
  for (const auto& [key, value] : best) {
    auto [type, q] = key;
    // Checked against each lower quality, not just the next one: a quality 3 card is still
    // compared with quality 1 when the effect has no quality 2.
    for (int lower = 1; lower < q; ++lower) {
      // An effect need not exist in each rarity; a missing pair is passed over. find() is used
      // because indexing would add entries to the map being walked.
      auto it = best.find({type, lower});
      if (it != best.end()) {
        EXPECT_GT(value, it->second) << "type " << type << " quality " << q << " vs " << lower;
      }
    }
  }
}

// ---------------------------------------------------------------- rewards, prices, shop

TEST(ContentRewards, AchievementsHaveValidConditionsAndRewards) {
  auto mats = materialIds();
  auto keys = languageKeys();
  std::set<int> ids, types;
  for (const auto& r : table("achievement")) {
    int id = I(r, "id");
    EXPECT_TRUE(ids.insert(id).second) << "duplicate achievement " << id;
    int type = I(r, "type");
    types.insert(type);
    // The meaning depends on the type: a player level for 1, a positive target for 2, a map id for
    // 3.
    int p = I(r, "param1");
    EXPECT_TRUE(keys.count(S(r, "desc"))) << "achievement " << id;
    if (type == 1) {
      // A level above the highest player level could not be reached, and the reward would stay
      // locked.
      EXPECT_TRUE(p >= 1 && p <= maxUserLevel()) << "achievement " << id << " level " << p;
    } else if (type == 2) {
      EXPECT_GT(p, 0) << "achievement " << id;
    } else if (type == 3) {
      EXPECT_TRUE(findRow(table("map"), "id", p)) << "achievement " << id << " map " << p;
    }
    auto list = parseList(S(r, "reward"));
    // The list is read through the pointer below, so an unreadable reward has to end the test
    // here.
    ASSERT_TRUE(list) << "achievement " << id << " reward " << M(r, "reward");
    // The list shows icons for one or two entries only.
    EXPECT_GE(list->size(), 1u);
    EXPECT_LE(list->size(), 2u) << "achievement " << id;
    for (const auto& a : *list) {
      EXPECT_TRUE(mats.count(a.id)) << "achievement " << id << " material " << a.id;
      EXPECT_GT(a.count, 0);
    }
  }
  // Closes the gap in the chain above, which lets an unknown type through without a check: any
  // type besides these three, or a missing one, fails here.
  EXPECT_EQ(types, (std::set<int>{1, 2, 3}));
}

TEST(ContentRewards, GiftCodesAreDistinctAndGrantKnownMaterials) {
  auto mats = materialIds();
  std::set<std::string> codes;
  const json& rows = table("giftKey");
  // An exact count, so adding or removing a code needs a change here as well.
  EXPECT_EQ(rows.size(), 3u);
  for (const auto& r : rows) {
    std::string code = S(r, "key");
    EXPECT_FALSE(code.empty());
    EXPECT_EQ(code.find_first_of(" \t"), std::string::npos) << "'" << code << "' cannot be typed reliably";
    // Compared letter for letter, so two codes that differ in upper and lower case count as
    // distinct.
    EXPECT_TRUE(codes.insert(code).second) << "duplicate gift code " << code;
    auto list = parseList(S(r, "reward"));
    ASSERT_TRUE(list) << code << " reward " << M(r, "reward");
    EXPECT_LE(list->size(), 3u) << code << ": the popup shows three entries";
    for (const auto& a : *list) {
      EXPECT_TRUE(mats.count(a.id)) << code << " material " << a.id;
      EXPECT_GT(a.count, 0);
    }
  }
}

TEST(ContentRewards, ShopOffersTwoFreeAndFourBoughtItems) {
  auto mats = materialIds();
  const json& rows = table("shop");
  int free = 0, bought = 0;
  std::set<int> ids;
  for (const auto& r : rows) {
    int id = I(r, "id");
    EXPECT_TRUE(ids.insert(id).second) << "duplicate shop item " << id;
    // Parsed as one amount, not as a list, so an item that grants two materials at once is
    // refused.
    auto reward = parseAmount(S(r, "reward"));
    ASSERT_TRUE(reward) << "shop " << id << " reward " << M(r, "reward");
    EXPECT_TRUE(mats.count(reward->id));
    EXPECT_GT(reward->count, 0);
    EXPECT_FALSE(S(r, "icon").empty());
    if (I(r, "type") == 1) {
      ++free;
      // The pay cell changes its form with the type: a bare number, the cooldown, for free items,
      // and an amount with a material for bought ones. A price such as "1:100" in a free item
      // fails to parse here.
      auto cooldown = parseInt(S(r, "pay"));
      ASSERT_TRUE(cooldown) << "shop " << id << " cooldown " << M(r, "pay");
      EXPECT_GT(*cooldown, 0);
    } else if (I(r, "type") == 2) {
      ++bought;
      auto price = parseAmount(S(r, "pay"));
      ASSERT_TRUE(price) << "shop " << id << " pay " << M(r, "pay");
      EXPECT_TRUE(mats.count(price->id)) << "shop " << id << " priced in unknown material " << price->id;
      EXPECT_GT(price->count, 0);
      EXPECT_NE(price->id, reward->id) << "shop " << id << " trades a material for itself";
    }
  }
  // Exact counts, so an item added to either group or moved between them shows up.
  EXPECT_EQ(free, 2);
  EXPECT_EQ(bought, 4);
  // Items 3 and 4 play the few- and many-coins effects: the small and the large gold pack.
  const json* small = findRow(rows, "id", 3);
  const json* large = findRow(rows, "id", 4);
  // Both rows are read through these pointers from here on.
  ASSERT_TRUE(small && large);
  auto s = parseAmount(S(*small, "reward"));
  auto l = parseAmount(S(*large, "reward"));
  ASSERT_TRUE(s && l);
  EXPECT_EQ(s->id, 1);
  EXPECT_EQ(l->id, 1);
  EXPECT_LT(s->count, l->count);
  EXPECT_EQ(I(*small, "type"), 2);
  EXPECT_EQ(I(*large, "type"), 2);
  // The large pack is the better deal per unit spent.
  auto sp = parseAmount(S(*small, "pay"));
  auto lp = parseAmount(S(*large, "pay"));
  ASSERT_TRUE(sp && lp);
  // The cast keeps the fraction that whole-number division would drop. For example, 1000 gold for
  // 10 gives 100 per unit and 2500 for 20 gives 125, so the large pack would pass.
  EXPECT_GT(static_cast<double>(l->count) / lp->count, static_cast<double>(s->count) / sp->count);
}

TEST(ContentRewards, MaterialsAreGoldDiamondsAndTalent) {
  std::map<int, std::string> names;
  for (const auto& r : table("material")) names[I(r, "id")] = S(r, "name");
  // Three ids and the three names below together fix the whole table: an id that is absent would
  // be created with an empty name by the lookup and fail its comparison.
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(names[1], "金币");
  EXPECT_EQ(names[2], "钻石");
  EXPECT_EQ(names[10], "天赋点");
}

// ---------------------------------------------------------------- languages

TEST(ContentLanguage, LanguageListHasChineseDefaultAndEnglish) {
  const json& rows = table("languageList");
  const json* cn = findRow(rows, "id", 1);
  const json* en = findRow(rows, "id", 2);
  ASSERT_NE(cn, nullptr) << "language 1 is the profile's default";
  ASSERT_NE(en, nullptr);
  // The code doubles as the column name in the language table, so it must match that column
  // exactly.
  EXPECT_EQ(S(*cn, "code"), "CN");
  EXPECT_EQ(S(*cn, "value"), "简体中文");
  EXPECT_EQ(S(*en, "code"), "US");
  EXPECT_EQ(S(*en, "value"), "English");
}

TEST(ContentLanguage, KeysAreUniqueAndFilledInBothLanguages) {
  std::set<std::string> seen;
  for (const auto& r : table("language")) {
    std::string key = S(r, "key");
    EXPECT_FALSE(key.empty());
    // Since the first row wins, a second one with the same key would hold a text that no player
    // sees.
    EXPECT_TRUE(seen.insert(key).second) << "duplicate key " << key << " (only the first row is ever read)";
    EXPECT_FALSE(S(r, "CN").empty()) << key;
    EXPECT_FALSE(S(r, "US").empty()) << key;
    // A placeholder the code fills must be in both texts.
    for (const char* ph : {"{0}", "{1}"}) {
      bool inCn = S(r, "CN").find(ph) != std::string::npos;
      bool inUs = S(r, "US").find(ph) != std::string::npos;
      // Passes when both texts have the placeholder or both lack it. Whether one is needed at all
      // is checked further down, where the tables name their keys.
      EXPECT_EQ(inCn, inUs) << key << " " << ph;
    }
  }
}

TEST(ContentLanguage, EveryKeyTheCodeAsksForExists) {
  // Checks presence alone; KeysAreUniqueAndFilledInBothLanguages covers the texts of each row.
  auto keys = languageKeys();
  for (const char* k : {"tianfudian", "tianfuyijiaman", "buzu", "hp", "atk", "atkSpeed", "speed", "suckBlood",
                        "skill", "level", "get", "no_ad", "version", "inputName", "changeSuccess"})
    EXPECT_TRUE(keys.count(k)) << k;
}

// Every key a label of a shipped template shows (LanguageComponent, also through a nested
// template's overrides) and every key the code asks for by name has its text in both languages,
// so that neither language ever shows a bare key.
void collectTemplateKeys(const json& node, const std::string& where, std::map<std::string, std::string>& keys) {
  // Walks the whole document and knows two forms: an object whose type is LanguageComponent with a
  // key beside it, and an object whose components member maps LanguageComponent to its overrides.
  // Each key goes into the map with the name of its file.
  if (node.is_object()) {
    auto type = node.find("type");
    auto key = node.find("key");
    if (type != node.end() && *type == "LanguageComponent" && key != node.end() && key->is_string())
      keys.emplace(key->get<std::string>(), where);
    // The override form has no type member of its own, the component's name being the member name,
    // so the first test would miss it.
    if (auto comps = node.find("components"); comps != node.end() && comps->is_object())
      if (auto lc = comps->find("LanguageComponent"); lc != comps->end() && lc->contains("key"))
        keys.emplace((*lc)["key"].get<std::string>(), where);
    // Goes down into each member even after a match, because labels can sit at any depth.
    // emplace() keeps the first entry, so a key used in several templates is reported with the
    // first file that showed it.
    for (const auto& [name, value] : node.items()) collectTemplateKeys(value, where, keys);
  } else if (node.is_array()) {
    for (const auto& value : node) collectTemplateKeys(value, where, keys);
  }
}

// Checks one key and names the place that uses it, so that a failure leads to the template or
// source file and not just to the table.
void expectBothTexts(const std::string& key, const std::string& where) {
  const json* row = nullptr;
  for (const auto& r : table("language"))
    if (S(r, "key") == key) row = &r;
  if (!row) {
    ADD_FAILURE() << where << " shows the key '" << key << "', which the language table lacks";
    // Without a row there are no texts to read; returning here also lets the caller go on with its
    // other keys.
    return;
  }
  EXPECT_FALSE(S(*row, "CN").empty()) << key << " (" << where << ") has no Chinese text";
  EXPECT_FALSE(S(*row, "US").empty()) << key << " (" << where << ") has no English text";
}

TEST(ContentLanguage, EveryKeyATemplateLabelShowsHasBothTexts) {
  std::map<std::string, std::string> keys;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(FH_RESOURCES_DIR) + "/Prefabs")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    json doc = json::parse(in, nullptr, /*allow_exceptions=*/false);
    // A template that does not parse ends the test, as its labels could not be collected.
    ASSERT_FALSE(doc.is_discarded()) << entry.path();
    collectTemplateKeys(doc, entry.path().filename().string(), keys);
  }
  // Guards against passing on nothing: if the folder moved or the label form changed, few or no
  // keys would be collected and the loop below would have little to check.
  EXPECT_GT(keys.size(), 50u) << "the menus, the settings and the battle screens carry keyed labels";
  for (const auto& [key, where] : keys) expectBothTexts(key, where);
}

TEST(ContentLanguage, EveryKeyTheCodeNamesHasBothTexts) {
  // getValueByKey("...") with a literal key anywhere in the game or the program.
  const std::string root = std::string(FH_RESOURCES_DIR) + "/..";
  // Ends with the opening quote, so calls that pass a variable do not match and the key starts
  // right behind the text found.
  const std::string call = "getValueByKey(\"";
  size_t found = 0;
  for (const char* dir : {"/game", "/app"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root + dir)) {
      // Source and header files alone are read, so data and build files in these folders cannot
      // add matches.
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string text = ss.str();
      // Moves one character past each match, so several calls on the same line are all found.
      for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        // For getValueByKey("hp") start points at the h and end at the closing quote, which cuts
        // out hp.
        const size_t start = at + call.size(), end = text.find('"', start);
        if (end == std::string::npos) break;
        expectBothTexts(text.substr(start, end - start), entry.path().filename().string());
        // Counts calls, not different keys; the check after the loops uses it to make sure that
        // the search text still matches something.
        ++found;
      }
    }
  EXPECT_GT(found, 0u);
}

TEST(ContentLanguage, EveryKeyATableNamesExistsWithItsPlaceholders) {
  const json& lang = table("language");
  // Returns the whole row so that both texts can be examined, or null for an unknown key. The
  // return type is spelt out because a row pointer and a bare nullptr would not deduce to one
  // type.
  auto text = [&](const std::string& key) -> const json* {
    for (const auto& r : lang)
      if (S(r, "key") == key) return &r;
    return nullptr;
  };
  // One column of a table that holds language keys, together with what the texts behind it must
  // contain.
  struct Ref {
    const char* table;
    const char* column;
    const char* placeholder;  // the code replaces it, so the text must carry it; null = none needed
  };
  for (const Ref& ref : {Ref{"hero", "name", nullptr}, Ref{"map", "name", nullptr}, Ref{"skill", "name", nullptr},
                         Ref{"skill", "desc", nullptr}, Ref{"skin", "desc", "{0}"}, Ref{"weapon", "desc", "{0}"},
                         Ref{"achievement", "desc", nullptr}}) {
    for (const auto& row : table(ref.table)) {
      std::string key = S(row, ref.column);
      const json* r = text(key);
      if (!r) {
        ADD_FAILURE() << ref.table << "." << ref.column << " names missing key '" << key << "'";
        // With no row there is no text to search, and the next table row is still checked.
        continue;
      }
      // Starts from the column's own rule; the table tests below then adjust it for single rows.
      // An achievement with a target turns it on, and gear whose bonus is 0 turns it off.
      bool needs = ref.placeholder != nullptr;
      // Achievements with a target show it through "{0}".
      if (std::string(ref.table) == "achievement" && I(row, "param1") != 0) needs = true;
      // Gear without a bonus shows no description at all.
      if (std::string(ref.table) == "skin" && F(row, "addHP") <= 0.f) needs = false;
      if (std::string(ref.table) == "weapon" && F(row, "addAtk") <= 0.f) needs = false;
      // The literal "{0}" suffices because it is the one placeholder that the list above asks for.
      if (needs) {
        EXPECT_NE(S(*r, "CN").find("{0}"), std::string::npos) << key;
        EXPECT_NE(S(*r, "US").find("{0}"), std::string::npos) << key;
      }
    }
  }
}

// ---------------------------------------------------------------- economy

// What a battle that ends after clearing level `last` of map 1 pays (every battle starts there),
// before the random result buffs.
std::pair<int, int> battlePay(int last) {
  // Adds up levels 1 to last, so battlePay(4) is the sum of four rows and not the pay of level 4
  // alone.
  int exp = 0, gold = 0;
  for (const auto& r : table("mapLevel"))
    if (I(r, "theme") == 1 && I(r, "level") <= last) {
      exp += I(r, "add_exp");
      gold += I(r, "add_gold");
    }
  return {exp, gold};
}

// Division rounded up: a need of 100 at 40 a battle gives 139 / 40 = 3, and a need of 80 gives 119
// / 40 = 2, with no extra battle. perBattle must be above 0.
int battlesFor(int need, int perBattle) { return (need + perBattle - 1) / perBattle; }

TEST(ContentEconomy, ANewPlayerProgressesAtTheIntendedPace) {
  // A new player's battle reaches the first boss (level 4) and ends there.
  auto [exp, gold] = battlePay(4);
  // Both values are used as divisors below.
  ASSERT_GT(exp, 0);
  ASSERT_GT(gold, 0);
  const json* level5 = findRow(table("userLevel"), "level", 5);
  ASSERT_NE(level5, nullptr);
  // The exp cell is taken as the total from the start, not added to those of the levels below.
  // Exactly 3 means that two battles fall short and three suffice, so changing either table can
  // tip it.
  EXPECT_EQ(battlesFor(I(*level5, "exp"), exp), 3) << "battles to player level 5";

  // The archer's first weapon for sale.
  int weaponPrice = 0;
  // First in table order, not the cheapest: moving the rows of the weapon table can change which
  // price is measured.
  for (const auto& w : table("weapon"))
    if (I(w, "hero") == 1 && I(w, "getMethod") == 1) {
      auto p = parseAmount(S(w, "pay"));
      ASSERT_TRUE(p);
      // The price is divided by gold per battle below, so a price in another material would make
      // the result meaningless.
      ASSERT_EQ(p->id, 1) << "the first weapon for sale is bought with battle gold";
      weaponPrice = p->count;
      break;
    }
  // Still 0 if the loop found no weapon for sale for this hero.
  ASSERT_GT(weaponPrice, 0);
  EXPECT_EQ(battlesFor(weaponPrice, gold), 4) << "battles to the first weapon";

  // The archer's skill from level 1 to 3.
  int skillPrice = 0;
  // Each row holds the price of reaching its level, so the way from 1 to 3 costs the prices of
  // levels 2 and 3 together.
  for (int lv = 2; lv <= 3; ++lv) {
    const json* row = findRow(table("skill"), "hero", 1, "skillLevel", lv);
    ASSERT_NE(row, nullptr);
    auto p = parseAmount(S(*row, "pay"));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->id, 1);
    skillPrice += p->count;
  }
  int battles = battlesFor(skillPrice, gold);
  // A band and not an exact number, which leaves room to tune: the sum must be more than 17 and at
  // most 22 battles' gold.
  EXPECT_GE(battles, 18) << "battles to a maxed skill";
  EXPECT_LE(battles, 22) << "battles to a maxed skill";
}

TEST(ContentEconomy, BossLevelsPayMoreThanTheLevelBefore) {
  // Boss levels pay double, so pushing on is always worth it.
  const json& levels = table("mapLevel");
  for (const auto& r : levels) {
    // A boss on level 1 has no level before it to compare with.
    if (I(r, "isBoss") != 1 || I(r, "level") == 1) continue;
    const json* before = findRow(levels, "theme", I(r, "theme"), "level", I(r, "level") - 1);
    ASSERT_NE(before, nullptr);
    // Asks for strictly more than the level before, not for twice as much, so the exact factor can
    // change without touching this test.
    EXPECT_GT(I(r, "add_gold"), I(*before, "add_gold")) << M(r, "theme") << "/" << M(r, "level");
    EXPECT_GT(I(r, "add_exp"), I(*before, "add_exp")) << M(r, "theme") << "/" << M(r, "level");
  }
}

}  // namespace
