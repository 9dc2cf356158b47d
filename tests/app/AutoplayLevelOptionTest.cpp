// --level N: a developer battle that starts on a later level of theme 1.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/options.h"
#include "support/harness.h"
#include "support/program.h"

namespace {

// Leads from the test resources to the shipped maps, so the tests below depend on the real map
// files.
const std::filesystem::path kMaps = std::filesystem::path(FH_TEST_RESOURCES_DIR) / "../../resources/Prefabs/maps/map1";

// The name of the first enemy of a shipped map whose template is a boss; "" when it has none.
std::string bossOf(const std::string& map) {
  std::ifstream in(kMaps / (map + ".json"));
  // Exceptions are switched off: a missing or malformed file gives a discarded value, which is no
  // object and so ends in "".
  nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
  if (!root.is_object()) return {};
  for (const auto& child : root.value("children", nlohmann::json::array())) {
    if (child.value("name", "") != "enemys") continue;
    // Searches the enemy's whole JSON text, so "Boss" is found at any depth, in a key or a value,
    // with exactly this capital letter.
    for (const auto& enemy : child.value("children", nlohmann::json::array()))
      if (enemy.dump().find("Boss") != std::string::npos) return enemy.value("name", "");
  }
  return {};
}

}  // namespace

TEST(LevelOption, IsParsedWithBattleAndRefusedOtherwise) {
  std::string err;
  auto o = fh::app::parseOptions({"--battle", "2", "--level", "4"}, err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->battleLevel, 4);
  // Without --level the battle starts on level 1.
  EXPECT_EQ(fh::app::parseOptions({"--battle", "2"}, err)->battleLevel, 1);

  // Refused in turn: a level without a battle, level 0, a level that is no number, and a missing
  // value.
  for (auto args : {std::vector<std::string>{"--level", "4"}, {"--battle", "2", "--level", "0"},
                    {"--battle", "2", "--level", "x"}, {"--battle", "2", "--level"}}) {
    // Cleared each time, so a message left by the previous case cannot satisfy the check for
    // "--level".
    err.clear();
    EXPECT_FALSE(fh::app::parseOptions(args, err));
    EXPECT_NE(err.find("--level"), std::string::npos) << err;
  }
}

TEST(LevelOption, TheBattleStartsOnThatLevelWithItsBoss) {
  // The boss's name is taken from the map file, so renaming the boss there does not break the
  // test.
  const std::string boss = bossOf("Scence4");
  ASSERT_FALSE(boss.empty()) << "level 4 of the shipped maps has no boss";
  fh::test::TempDir dir;
  const auto script = dir.path() / "level.txt";
  // The stream is a temporary that closes at the end of this statement, so the script is fully on
  // disk before the game starts.
  std::ofstream(script) << "wait 60\n"
                           "expect GameWorld.GameScript.curMap == 4\n"
                           "expect GameWorld/Scence4/enemys/" + boss + " exists\n"
                           "expect GameWorld/Scence1 missing\n"
                           "expect GameWorld.GameScript.isGameOver == false\n";
  // 200 frames of 1/60 s make about 3.3 s of game time, in fixed steps that do not depend on the
  // machine's speed.
  auto r = fh::test::runHeadless("--battle 2 --level 4 --fixed-dt 0.016666667 --frames 200 --data-dir " +
                                 dir.path().string() + " --script " + script.string());
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(LevelOption, ALevelWithoutARowIsAClearErrorAndStatus1) {
  fh::test::TempDir dir;
  auto r = fh::test::runHeadless("--battle 2 --level 99 --frames 10 --data-dir " + dir.path().string());
  // The exact status matters: any other nonzero value, such as one from a crash, fails the test
  // too.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("level 99 has no row"), std::string::npos) << r.output;
}
