// --autoplay: the bot plays the real program through the joystick and the buttons.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/options.h"
#include "engine/store/KeyValueStore.h"
#include "support/harness.h"
#include "support/program.h"

namespace {

// Returns the number after "name=" on the "autoplay: result" line. The dot does not match a
// newline, so the search stays on that line, and \b keeps "exp" from matching the end of a longer
// word. An optional plus sits outside the group: "gold=+120" gives 120. With no match the result
// is -1, which fails the callers' lower bounds.
int field(const std::string& output, const std::string& name) {
  std::smatch m;
  const std::regex re("autoplay: result .*\\b" + name + "=\\+?(-?\\d+)");
  return std::regex_search(output, m, re) ? std::stoi(m[1]) : -1;
}

}  // namespace

TEST(Autoplay, TheWarriorClearsThreeLevelsAndTheProfileKeepsTheReward) {
  fh::test::TempDir dir;
  auto r = fh::test::runHeadless("--battle 2 --autoplay --seed 1 --fixed-dt 0.016666667 --data-dir " + dir.path().string());
  // Status 0 only after the bot closed the result screen.
  ASSERT_EQ(r.status, 0) << r.output;
  for (int level = 1; level <= 3; ++level)
    EXPECT_NE(r.output.find("autoplay: level " + std::to_string(level) + " cleared t="), std::string::npos) << r.output;
  const int level = field(r.output, "level");
  const int gold = field(r.output, "gold");
  const int exp = field(r.output, "exp");
  ASSERT_GE(level, 3) << r.output;
  EXPECT_GT(gold, 0);
  EXPECT_GT(exp, 0);

  // The folder started empty, so the stored totals can be compared with this single run's reward
  // instead of a sum over earlier runs.
  fh::KeyValueStore store(dir.path());
  ASSERT_TRUE(store.isOpen());
  EXPECT_GE(store.getInt("mapId1"), 3) << "the passed level of map 1";
  EXPECT_EQ(store.getInt("material_1"), gold) << "the gold paid on the result screen";
  EXPECT_EQ(store.getInt("userExp"), exp) << "the experience paid on the result screen";
}

TEST(Autoplay, ARunCutShortSaysSoAndFails) {
  fh::test::TempDir dir;
  // 180 frames of 1/60 s give the bot about three seconds of game time.
  auto r = fh::test::runHeadless("--battle 1 --autoplay --fixed-dt 0.016666667 --frames 180 --data-dir " + dir.path().string());
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find("autoplay: unfinished level=1"), std::string::npos) << r.output;
}

TEST(Autoplay, NeedsABattleAndTheInputToItself) {
  std::string err;
  EXPECT_FALSE(fh::app::parseOptions({"--autoplay"}, err));
  EXPECT_NE(err.find("--battle"), std::string::npos) << err;
  // The battle is given here, so the refusal must come from combining the bot with a script.
  EXPECT_FALSE(fh::app::parseOptions({"--battle", "1", "--autoplay", "--script", "x.txt"}, err));
  EXPECT_NE(err.find("--script"), std::string::npos) << err;
  auto o = fh::app::parseOptions({"--battle", "1", "--autoplay"}, err);
  ASSERT_TRUE(o) << err;
  EXPECT_TRUE(o->autoplay);
}
