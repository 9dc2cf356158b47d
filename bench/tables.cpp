// Reading and parsing all seventeen shipped tables, as start-up does (goal: well under 20 ms),
// and the two lookups the game makes most: a row by id and a localized text.
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "game/data/LanguageManager.h"
#include "game/data/Tables.h"

namespace {

void BM_LoadAllTables(benchmark::State& state) {
  // One load with the log on, so a broken or missing table shows once; then quiet.
  resetAllTables();
  size_t errors = loadAllTables().size();
  size_t rows = 0;
  auto level = fh::log().level();
  fh::log().set_level(spdlog::level::off);
  for (auto _ : state) {
    resetAllTables();
    errors = loadAllTables().size();
    rows = LanguageEntity::getInstance()->dataList.size() + MapLevelEntity::getInstance()->dataList.size() +
           HeroLevelEntity::getInstance()->dataList.size();
    benchmark::DoNotOptimize(rows);
  }
  fh::log().set_level(level);
  state.counters["errors"] = static_cast<double>(errors);
  state.counters["rows_lang_mapLevel_heroLevel"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);

void BM_WeaponLookup(benchmark::State& state) {
  resetAllTables();
  loadAllTables();
  auto& rows = WeaponEntity::getInstance()->dataList;
  int id = rows.empty() ? 0 : rows.back().id;  // worst case: the last row
  for (auto _ : state) benchmark::DoNotOptimize(WeaponEntity::getInstance()->getDataById(id));
}
BENCHMARK(BM_WeaponLookup);

void BM_GetValueByKey(benchmark::State& state) {
  resetAllTables();
  loadAllTables();
  auto& rows = LanguageEntity::getInstance()->dataList;
  std::string key = rows.empty() ? "get" : rows.back().key;  // worst case: the last row
  for (auto _ : state) benchmark::DoNotOptimize(LanguageManager::getValueByKey(key));
}
BENCHMARK(BM_GetValueByKey);

}  // namespace
