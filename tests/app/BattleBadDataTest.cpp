// --battle --autoplay on broken data: the program's own start-up, run in this process over the
// shipped resources with a few files replaced, so that each test breaks exactly one thing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/run.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "support/harness.h"
#include "support/program.h"

namespace {

namespace fs = std::filesystem;

struct ProgramResult {
  int status = -1;
  std::string out;  // what the program printed on stdout
  std::vector<std::string> log;
};

// Runs the program in this process with `files` (resource path -> text) laid over the shipped
// resources and a fresh data folder.
ProgramResult runWith(const std::vector<std::pair<std::string, std::string>>& files, const std::string& args) {
  fh::test::TempDir overlay, data;
  for (const auto& [path, text] : files) {
    fs::path f = overlay.path() / (path + ".json");
    fs::create_directories(f.parent_path());
    std::ofstream(f) << text;
  }
  std::vector<std::string> argv;
  std::string word;
  for (char c : args + " --headless --fixed-dt 0.016666667 --data-dir " + data.path().string() + " ") {
    if (c != ' ') word += c;
    else if (!word.empty()) argv.push_back(std::move(word)), word.clear();
  }
  std::string error;
  auto options = fh::app::parseOptions(argv, error);
  EXPECT_TRUE(options) << error;
  ProgramResult r;
  if (!options) return r;
  fh::resources().setRoots({overlay.path(), FH_RESOURCES_DIR, FH_GENERATED_DIR});
  resetAllTables();
  UserData::resetInstance();
  fh::CredentialStore::resetShared(fh::CredentialStore::Backend::File);
  fh::LogCapture log;
  testing::internal::CaptureStdout();
  r.status = fh::app::run(*options);
  r.out = testing::internal::GetCapturedStdout();
  r.log = log.lines();
  fh::KeyValueStore::resetShared();
  fh::setDataDir({});
  fh::resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
  return r;
}

bool logged(const ProgramResult& r, const std::string& text) {
  for (const std::string& line : r.log)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// A battle that cannot start ends the run with status 1 and its reason, in the log and in the
// bot's own line; it is not a played battle that paid nothing.
TEST(BattleBadData, ABattleThatCannotStartFailsWithItsReason) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a hero template without HeroScript", {{"Prefabs/Hero/Hero2", R"({"name": "Hero2"})"}},
       "hero template Prefabs/Hero/Hero2 has no HeroScript"},
      {"a first map that includes itself", {{"Prefabs/maps/map1/Scence1", R"({"template": "Prefabs/maps/map1/Scence1"})"}},
       "map Prefabs/maps/map1/Scence1 could not be built"},
      {"an unreadable first map", {{"Prefabs/maps/map1/Scence1", "{ not json"}},
       "no map template Prefabs/maps/map1/Scence1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult r = runWith(c.files, "--battle 2 --autoplay --seed 1 --frames 3000");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(logged(r, c.reason)) << c.reason;
    EXPECT_NE(r.out.find("autoplay: cannot play: " + c.reason), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("autoplay: result"), std::string::npos) << r.out;
  }
}

// Every distance from a hero placed at 1e38 is infinite: the bot finds no nearest enemy and
// must go on without one (it used to read through a null pointer).
TEST(BattleBadData, AHeroBeyondEveryDistanceDoesNotTakeTheBotDown) {
  std::ifstream in(std::string(FH_RESOURCES_DIR) + "/Prefabs/Hero/Hero2.json");
  nlohmann::json hero = nlohmann::json::parse(in);
  hero["transform"]["position"] = {1e38, 0, 1e38};
  ProgramResult r = runWith({{"Prefabs/Hero/Hero2", hero.dump()}}, "--battle 2 --autoplay --seed 1 --frames 1200");
  // Nothing to reach: the run is cut short by --frames, or ends when the hero falls.
  EXPECT_TRUE(r.status == 3 || r.status == 0) << r.status << "\n" << r.out;
  EXPECT_TRUE(r.out.find("autoplay: unfinished") != std::string::npos || r.out.find("autoplay: result") != std::string::npos)
      << r.out;
}

}  // namespace

// A weapon id without a row (or of another hero) in the save: the archer and the mage used to
// stand there unable to shoot until the bot gave up as stuck. They wear their free weapon.
TEST(BattleBadData, AStoredWeaponWithoutARowStillShoots) {
  for (int hero : {1, 4}) {
    for (int weapon : {99, 0, 2147483647, hero == 1 ? 13 : 1}) {
      SCOPED_TRACE("hero " + std::to_string(hero) + " weapon " + std::to_string(weapon));
      fh::test::TempDir data;
      {
        fh::KeyValueStore save(data.path());
        save.setInt("heroCurUseWeapon" + std::to_string(hero), weapon);
      }
      auto r = fh::test::runHeadless("--battle " + std::to_string(hero) +
                                     " --autoplay --seed 1 --fixed-dt 0.016666667 --frames 1800 --data-dir " +
                                     data.path().string());
      EXPECT_NE(r.output.find("autoplay: level 1 cleared"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("autoplay: stuck"), std::string::npos) << r.output;
    }
  }
}
