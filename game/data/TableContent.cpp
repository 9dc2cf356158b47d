/*
 * Compares the loaded tables with the rules the code relies on and gathers a message for each
 * problem. checkTableContent makes sure the tables are loaded, then runs the key checks, the
 * empty-table checks and the checks between tables, all writing into one Report whose messages it
 * returns at the end. A problem in one check does not stop the later ones, so a single run shows
 * problems from many tables. The sets of hero and material ids are built along the way and must be
 * filled before the checks that look things up in them.
 */
#include "game/data/TableContent.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "engine/core/json.h"
#include "game/data/TableCells.h"
#include "game/data/Tables.h"

namespace {

// The id message in checkTableContent spells out "1 to 4" and the four names, so it has to change
// together with this number.
constexpr int kHeroTypes = 4;      // hero ids are the four HeroType values
// Has to keep up with kMaxSkillLevel in UserData.cpp: a higher cap there would let heroes reach
// levels that are not checked here.
constexpr int kSkillLevels = 3;

// Collects messages in the order the checks run. table() is for a problem of the whole table,
// cell() for one row and column, with rows counted from 0 as in dataList.
class Report {
public:
  void table(const char* name, const std::string& what) { out_.push_back(std::string("datas/") + name + ": " + what); }
  void cell(const char* name, size_t row, const char* column, const std::string& what) {
    out_.push_back(std::string("datas/") + name + ": row " + std::to_string(row) + ", column \"" + column + "\": " + what);
  }
  // Moves the list out and leaves the report spent, so it has to be the last call.
  std::vector<std::string> take() { return std::move(out_); }

private:
  std::vector<std::string> out_;
};

// Lookups return the first row of a key: a later row with the same key is never read.
template <class Row, class Key>
void uniqueKeys(Report& r, const char* table, const std::vector<Row>& rows, const char* column,
                const std::function<Key(const Row&)>& key, const std::function<std::string(const Key&)>& show) {
  // Maps each key to the first row holding it. emplace leaves an existing entry alone, so later
  // duplicates still name that first row: keys 5, 7, 5, 5 report rows 2 and 3, both as "first in
  // row 0".
  std::map<Key, size_t> first;
  for (size_t i = 0; i < rows.size(); ++i) {
    auto [it, fresh] = first.emplace(key(rows[i]), i);
    if (!fresh)
      r.cell(table, i, column, "duplicate key " + show(it->first) + " (first in row " + std::to_string(it->second) +
                                   "); lookups would never reach this row");
  }
}

template <class Row>
void uniqueIds(Report& r, const char* table, const std::vector<Row>& rows, int Row::*id, const char* column) {
  uniqueKeys<Row, int>(r, table, rows, column, [id](const Row& row) { return row.*id; },
                       [](const int& k) { return std::to_string(k); });
}

// The two columns form the key together: (1, 2) and (1, 3) may both exist, while a second (1, 2)
// is reported. The message names the single column passed in.
template <class Row>
void uniquePairs(Report& r, const char* table, const std::vector<Row>& rows, int Row::*a, int Row::*b,
                 const char* column) {
  uniqueKeys<Row, std::pair<int, int>>(
      r, table, rows, column, [a, b](const Row& row) { return std::pair(row.*a, row.*b); },
      [](const std::pair<int, int>& k) { return "(" + std::to_string(k.first) + ", " + std::to_string(k.second) + ")"; });
}

// The result lets the caller skip follow-up checks that would only repeat the same problem.
template <class Row>
bool notEmpty(Report& r, const char* table, const std::vector<Row>& rows, const char* why) {
  if (!rows.empty()) return true;
  r.table(table, std::string("empty table; ") + why);
  return false;
}

// A price cell: one well-formed material amount whose material has a row (its name is shown
// when the player cannot pay).
void price(Report& r, const char* table, size_t row, const char* column, const std::string& cell,
           const std::set<int>& materials) {
  // parseMaterialAmount logs a bad cell itself, so a malformed price appears in the log as well as
  // in the report.
  std::optional<MaterialAmount> amount = TableCells::parseMaterialAmount(cell);
  if (!amount) {
    r.cell(table, row, column, "\"" + fh::textExcerpt(cell) + "\" is not a price \"material id:count\"");
    return;
  }
  if (!materials.count(amount->id))
    r.cell(table, row, column, "price in material " + std::to_string(amount->id) + ", which has no row in datas/material");
}

// Rewards granted part by part: an empty part (leading, trailing or doubled ';') is read as a
// broken amount by the claim screens.
void rewardList(Report& r, const char* table, size_t row, const std::string& cell) {
  // The empty() test has to come first, because front() and back() need at least one character.
  // This looks for gaps only, such as the one in "1:500;;2:20", not at whether each amount parses.
  bool emptyPart = cell.empty() || cell.front() == ';' || cell.back() == ';' || cell.find(";;") != std::string::npos;
  if (emptyPart) r.cell(table, row, "reward", "\"" + fh::textExcerpt(cell) + "\" has an empty entry");
}

// Works for any row type with a hero field. The set of heroes must be complete before the call, or
// existing heroes would be reported.
template <class Row>
void heroesOf(Report& r, const char* table, const std::vector<Row>& rows, const std::set<int>& heroes,
              const char* column) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (!heroes.count(rows[i].hero))
      r.cell(table, i, column, "hero " + std::to_string(rows[i].hero) + " has no row in datas/hero");
}

// Every hero wears the first free item of its own by default.
template <class Row>
void freeItemPerHero(Report& r, const char* table, const std::vector<Row>& rows,
                     const std::vector<HeroConfigData>& heroes) {
  // A missing free row is reported on the hero's own row, as there is no skin or weapon row to
  // point at. UserData::defaultSkinOf and defaultWeaponOf search by the same test and fall back to
  // id 1 when nothing matches.
  for (size_t h = 0; h < heroes.size(); ++h) {
    bool found = false;
    for (const Row& row : rows) found = found || (row.hero == heroes[h].id && row.getMethod == 0);
    if (!found)
      r.cell("hero", h, "id", std::string("hero ") + std::to_string(heroes[h].id) + " has no free row (getMethod 0) in datas/" +
                                 table);
  }
}

}  // namespace

std::vector<std::string> checkTableContent() {
  // Brings in tables not loaded yet. The load messages it returns are not added to this report,
  // which covers content only.
  loadAllTables();
  Report r;
  // These are references to the live rows, not copies, so no table may be reset while the check
  // runs.
  auto& achievements = AchievementEntity::getInstance()->dataList;
  auto& enemies = EnemyConfigEntity::getInstance()->dataList;
  auto& buffs = GameBuffEntity::getInstance()->dataList;
  auto& gifts = GiftKeyEntity::getInstance()->dataList;
  auto& heroes = HeroConfigEntity::getInstance()->dataList;
  auto& heroLevels = HeroLevelEntity::getInstance()->dataList;
  auto& heroPoints = HeroPointEntity::getInstance()->dataList;
  auto& texts = LanguageEntity::getInstance()->dataList;
  auto& languages = LanguageListEntity::getInstance()->dataList;
  auto& maps = MapEntity::getInstance()->dataList;
  auto& mapLevels = MapLevelEntity::getInstance()->dataList;
  auto& materials = MaterialEntity::getInstance()->dataList;
  auto& shop = ShopEntity::getInstance()->dataList;
  auto& skills = SkillEntity::getInstance()->dataList;
  auto& skins = SkinEntity::getInstance()->dataList;
  auto& userLevels = UserLevelEntity::getInstance()->dataList;
  auto& weapons = WeaponEntity::getInstance()->dataList;

  // Keys.
  uniqueIds(r, "achievement", achievements, &AchievementData::id, "id");
  uniqueIds(r, "enemy", enemies, &EnemyConfigData::id, "id");
  uniqueIds(r, "gameBuff", buffs, &GameBuffData::id, "id");
  uniqueKeys<GiftKeyData, std::string>(r, "giftKey", gifts, "key", [](const GiftKeyData& g) { return g.key; },
                                       [](const std::string& k) { return "\"" + fh::textExcerpt(k) + "\""; });
  uniqueIds(r, "hero", heroes, &HeroConfigData::id, "id");
  uniquePairs(r, "heroLevel", heroLevels, &HeroLevelData::id, &HeroLevelData::level, "level");
  uniquePairs(r, "heroPoint", heroPoints, &HeroPointData::id, &HeroPointData::point, "point");
  uniqueKeys<LanguageData, std::string>(r, "language", texts, "key", [](const LanguageData& t) { return t.key; },
                                        [](const std::string& k) { return "\"" + fh::textExcerpt(k) + "\""; });
  uniqueIds(r, "languageList", languages, &LanguageListData::id, "id");
  uniqueIds(r, "map", maps, &MapData::id, "id");
  uniquePairs(r, "mapLevel", mapLevels, &MapLevelData::theme, &MapLevelData::level, "level");
  uniqueIds(r, "material", materials, &MaterialData::id, "id");
  uniqueIds(r, "shop", shop, &ShopData::id, "id");
  uniquePairs(r, "skill", skills, &SkillData::hero, &SkillData::skillLevel, "skillLevel");
  uniqueIds(r, "skin", skins, &SkinData::id, "id");
  uniqueIds(r, "userLevel", userLevels, &UserLevelData::level, "level");
  uniqueIds(r, "weapon", weapons, &WeaponData::id, "id");

  // Tables the game cannot run without (achievements, gift codes and the shop may be empty).
  notEmpty(r, "enemy", enemies, "enemies would have no stats");
  notEmpty(r, "gameBuff", buffs, "the buff choice after level 1 would have nothing to offer");
  // Kept so that an empty hero table gives this message alone, without the later one that no hero
  // can be chosen.
  const bool anyHero = notEmpty(r, "hero", heroes, "there would be no hero to play");
  notEmpty(r, "heroLevel", heroLevels, "heroes would have no health or attack");
  notEmpty(r, "heroPoint", heroPoints, "talents would have no bonus");
  notEmpty(r, "language", texts, "every text would be empty");
  notEmpty(r, "languageList", languages, "there would be no language");
  notEmpty(r, "map", maps, "there would be no map");
  notEmpty(r, "mapLevel", mapLevels, "maps would have no levels");
  notEmpty(r, "material", materials, "currencies would have no names");
  notEmpty(r, "skill", skills, "skills would have no levels");
  notEmpty(r, "skin", skins, "heroes would have no skin to wear");
  // Kept to skip the check of hero rows per player level when there are no levels to compare with.
  const bool anyLevel = notEmpty(r, "userLevel", userLevels, "the player would have no level");
  notEmpty(r, "weapon", weapons, "heroes would have no weapon");

  // Heroes.
  std::set<int> heroIds;
  bool anyUsable = false;
  for (size_t i = 0; i < heroes.size(); ++i) {
    const HeroConfigData& h = heroes[i];
    // Inserted even when the id is out of range, so the skins and weapons of that hero are not
    // reported on top of the id itself.
    heroIds.insert(h.id);
    anyUsable = anyUsable || h.isCanUse != 0;
    if (h.id < 1 || h.id > kHeroTypes)
      r.cell("hero", i, "id", "hero ids run from 1 to 4 (archer, warrior, assassin, mage), found " + std::to_string(h.id));
    if (h.mp <= 0) r.cell("hero", i, "mp", "full mana must be above 0, found " + std::to_string(h.mp));
  }
  if (anyHero && !anyUsable) r.table("hero", "no hero can be chosen (every isCanUse is 0)");

  // Player levels: ascending, from 0 experience; every hero has a row for each.
  for (size_t i = 0; i < userLevels.size(); ++i) {
    // A new profile starts with 0 experience, so a higher first threshold would leave it below the
    // first level.
    if (i == 0 && userLevels[i].exp != 0)
      r.cell("userLevel", i, "exp", "the first level must begin at 0 experience, found " + std::to_string(userLevels[i].exp));
    if (i > 0 && userLevels[i].level <= userLevels[i - 1].level)
      r.cell("userLevel", i, "level", "levels must rise from row to row");
    // Compared with the row just before, and equal values do not count as rising: thresholds 0,
    // 100, 100, 250 report row 2 only.
    if (i > 0 && userLevels[i].exp <= userLevels[i - 1].exp)
      r.cell("userLevel", i, "exp", "thresholds must rise from row to row");
  }
  if (anyLevel) {
    // Levels are searched from 1 up to this one and the search ends at the first gap: with top 3
    // and hero rows for levels 1 and 3, the message names level 2.
    const int top = UserLevelEntity::getInstance()->getMaxLevel();
    std::set<std::pair<int, int>> have;
    // Holds (hero id, level) pairs, so each level below costs one set lookup instead of a scan of
    // the table.
    for (const HeroLevelData& l : heroLevels) have.emplace(l.id, l.level);
    for (size_t i = 0; i < heroes.size(); ++i)
      for (int level = 1; level <= top; ++level)
        if (!have.count({heroes[i].id, level})) {
          r.cell("hero", i, "id", "hero " + std::to_string(heroes[i].id) + " has no datas/heroLevel row for player level " +
                                      std::to_string(level));
          break;  // one message per hero is enough
        }
  }

  // Skills: levels 1 to 3 for every hero.
  for (size_t i = 0; i < heroes.size(); ++i)
    for (int level = 1; level <= kSkillLevels; ++level)
      if (!SkillEntity::getInstance()->getDataById(heroes[i].id, level))
        r.cell("hero", i, "id", "hero " + std::to_string(heroes[i].id) + " has no datas/skill row for skill level " +
                                    std::to_string(level));

  // Skins and weapons belong to heroes that exist; each hero has a free one.
  heroesOf(r, "skin", skins, heroIds, "hero");
  heroesOf(r, "weapon", weapons, heroIds, "hero");
  freeItemPerHero(r, "skin", skins, heroes);
  freeItemPerHero(r, "weapon", weapons, heroes);

  // Languages: the default one exists.
  if (!languages.empty() && !LanguageListEntity::getInstance()->getDataById(1))
    r.table("languageList", "no row for language 1, the default");

  // Maps: levels 1 to allLevel each.
  for (size_t i = 0; i < maps.size(); ++i) {
    // Needs a test of its own: with allLevel 0 the loop below would not run and the map would pass
    // unnoticed.
    if (maps[i].allLevel < 1) {
      r.cell("map", i, "allLevel", "a map needs at least one level, found " + std::to_string(maps[i].allLevel));
      continue;
    }
    for (int level = 1; level <= maps[i].allLevel; ++level)
      if (!MapLevelEntity::getInstance()->getDataById(maps[i].id, level)) {
        r.cell("map", i, "allLevel", "map " + std::to_string(maps[i].id) + " has " + std::to_string(maps[i].allLevel) +
                                         " levels but no datas/mapLevel row for level " + std::to_string(level));
        break;
      }
  }

  // Enemies.
  for (size_t i = 0; i < enemies.size(); ++i)
    if (enemies[i].hp <= 0)
      r.cell("enemy", i, "hp", "hit points must be above 0, found " + std::to_string(enemies[i].hp));

  // Prices and rewards.
  std::set<int> materialIds;
  // Must be filled before the price checks, which look up the material of each price in it.
  for (const MaterialData& m : materials) materialIds.insert(m.id);
  // Only rows with getMethod 1 have pay read as a price; the free rows and those with other
  // methods are passed over.
  for (size_t i = 0; i < skins.size(); ++i)
    if (skins[i].getMethod == 1) price(r, "skin", i, "pay", skins[i].pay, materialIds);
  for (size_t i = 0; i < weapons.size(); ++i)
    if (weapons[i].getMethod == 1) price(r, "weapon", i, "pay", weapons[i].pay, materialIds);
  // Heroes start at skill level 1 in UserData, so only the levels above it need a price.
  for (size_t i = 0; i < skills.size(); ++i)
    if (skills[i].skillLevel > 1) price(r, "skill", i, "pay", skills[i].pay, materialIds);
  // In type 1 rows pay holds a cooldown in seconds instead of a price, so they must not be parsed
  // as an amount.
  for (size_t i = 0; i < shop.size(); ++i)
    if (shop[i].type == 2) price(r, "shop", i, "pay", shop[i].pay, materialIds);
  for (size_t i = 0; i < achievements.size(); ++i) rewardList(r, "achievement", i, achievements[i].reward);
  for (size_t i = 0; i < gifts.size(); ++i) rewardList(r, "giftKey", i, gifts[i].reward);

  return r.take();
}
