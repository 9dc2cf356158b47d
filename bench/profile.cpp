// Cost of filling the player profile at start-up (UserData::init) on the shipped tables, on an
// empty save (first start: the name is generated and stored) and on a save that holds a played
// profile (every key present).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/paths.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/data/LanguageManager.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"

namespace {

namespace fs = std::filesystem;

// Times UserData::init in three states of the store: open with a played profile, reopened on that
// same profile, and emptied. Each benchmark makes a BenchDir first, which points the data folder
// at its own path and resets the shared stores, then loads the tables, and only then times init.
// The UserData instance and the stores are shared by the whole process, so the instance is dropped
// between runs of init, and BenchDir resets both again before it removes the folder.
struct BenchDir {
  fs::path path = fs::temp_directory_path() / ("fh-bench-profile-" + std::to_string(::getpid()));
  BenchDir() {
    fs::remove_all(path);
    fh::setDataDir(path);
    reopenStores();
  }
  ~BenchDir() {
    UserData::resetInstance();
    reopenStores();
    fh::setDataDir({});
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  static void reopenStores() {
    fh::KeyValueStore::resetShared();
    fh::CredentialStore::resetShared();
  }
};

// SkipWithError marks the run as failed but does not leave the benchmark, so the caller must
// return on false. An empty list from loadAllTables is the good case.
bool tablesReady(benchmark::State& state) {
  if (loadAllTables().empty()) return true;
  state.SkipWithError("the shipped tables do not load");
  return false;
}

// A store holding every key a played profile has.
void fillPlayedProfile() {
  UserData::getInstance()->init();
  UserData& u = *UserData::getInstance();
  u.setAccount("player");
  u.setPassword("bench-password");
  u.changeMaterial(MaterialType::Gold, 5000);
  u.changeMaterial(MaterialType::Diamond, 300);
  for (const HeroConfigData& hero : HeroConfigEntity::getInstance()->dataList) {
    u.setHeroAddPoint(hero.id, HeroBaseDataType::Atk, 4);
    u.upgradeHeroSkillLevel(hero.id);
  }
  for (const SkinData& s : SkinEntity::getInstance()->dataList) u.unlockSkin(s.id);
  for (const WeaponData& w : WeaponEntity::getInstance()->dataList) u.unlockWeapon(w.id);
  for (const AchievementData& a : AchievementEntity::getInstance()->dataList) u.getAchievementReward(a.id);
  for (const MapData& m : MapEntity::getInstance()->dataList) u.setPassMapLevel(m.id, 3);
  // Dropping the filled object makes the next init work from what was stored, not from values
  // still in memory.
  UserData::resetInstance();
}

// The stores stay open over the whole loop and only the instance is replaced, outside the timing.
void BM_UserDataInit_PlayedProfile(benchmark::State& state) {
  BenchDir dir;
  if (!tablesReady(state)) return;
  fillPlayedProfile();
  for (auto _ : state) {
    UserData::getInstance()->init();
    benchmark::DoNotOptimize(UserData::getInstance()->name.data());
    state.PauseTiming();
    UserData::resetInstance();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UserDataInit_PlayedProfile)->Unit(benchmark::kMicrosecond);

// A cold start of the process: the stores are opened by init itself.
void BM_UserDataInit_ColdStores(benchmark::State& state) {
  BenchDir dir;
  if (!tablesReady(state)) return;
  fillPlayedProfile();
  for (auto _ : state) {
    state.PauseTiming();
    UserData::resetInstance();
    BenchDir::reopenStores();
    state.ResumeTiming();
    UserData::getInstance()->init();
    benchmark::DoNotOptimize(UserData::getInstance()->name.data());
  }
}
BENCHMARK(BM_UserDataInit_ColdStores)->Unit(benchmark::kMicrosecond);

void BM_UserDataInit_FirstStart(benchmark::State& state) {
  BenchDir dir;
  if (!tablesReady(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    UserData::resetInstance();
    // init stores the generated name, so without this the second pass would find it and no longer
    // be a first start.
    fh::KeyValueStore::shared().deleteAll();
    state.ResumeTiming();
    UserData::getInstance()->init();
    benchmark::DoNotOptimize(UserData::getInstance()->name.data());
  }
}
BENCHMARK(BM_UserDataInit_FirstStart)->Unit(benchmark::kMicrosecond);

}  // namespace
