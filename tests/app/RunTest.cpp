// The fourheroes program: its options and a headless run of the demo scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "app/options.h"
#include "support/harness.h"
#include "support/program.h"

using fh::app::parseOptions;

using fh::test::runHeadless;
using fh::test::runRendered;

// The options come in one call, so a flag without a value must leave the next argument alone:
// --frames follows --headless and --window follows --stats, and both still have to be read.
TEST(Options, ParsesEveryDeveloperOption) {
  std::string err;
  auto o = parseOptions({"--headless", "--frames", "600", "--fixed-dt", "0.016666667", "--seed", "7", "--data-dir", "/tmp/x",
                         "--stats", "--window", "720x1560", "--screenshot", "100:a.png", "--safe-area", "88", "--battle", "2"},
                        err);
  ASSERT_TRUE(o) << err;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->frames, 600);
  EXPECT_FLOAT_EQ(o->fixedDt, 0.016666667f);
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->dataDir, "/tmp/x");
  EXPECT_TRUE(o->stats);
  EXPECT_EQ(o->windowWidth, 720);
  EXPECT_EQ(o->windowHeight, 1560);
  ASSERT_EQ(o->screenshots.size(), 1u);
  EXPECT_EQ(o->screenshots[0].first, 100);
  EXPECT_EQ(o->screenshots[0].second, "a.png");
  EXPECT_EQ(o->safeAreaTop, 88);
  EXPECT_EQ(o->battleHero, 2);
}

TEST(Options, BadValuesAreRefusedWithTheOptionNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // 4294967297 is 2^32 + 1: cut to 32 bits it would become 1, a valid hero id, and the wrong
  // battle would start without a word. 2147483648 is one past the largest signed 32-bit value, and
  // the twenty-digit number does not fit 64 bits either.
  for (const Case& c : std::vector<Case>{{{"--frames", "ten"}, "--frames"},
                                         {{"--frames"}, "--frames needs a value"},
                                         {{"--fixed-dt", "0"}, "--fixed-dt"},
                                         {{"--window", "720"}, "--window"},
                                         {{"--screenshot", "100"}, "--screenshot"},
                                         {{"--bogus"}, "unknown option '--bogus'"},
                                         // Numbers out of range are refused, never cut to fit.
                                         {{"--battle", "4294967297"}, "--battle needs a hero id from 1 to 2147483647, got '4294967297'"},
                                         {{"--battle", "2147483648"}, "--battle needs a hero id"},
                                         {{"--battle", "99999999999999999999"}, "--battle needs a hero id"},
                                         {{"--seed", "4294967296"}, "--seed needs a whole number from 0 to 4294967295"},
                                         {{"--seed", "-1"}, "--seed"},
                                         {{"--showcase", "nonsense"}, "--showcase shows the renderer's scene (no value), ui or demo, got 'nonsense'"},
                                         {{"--data-dir", ""}, "--data-dir needs a folder, got an empty one"}}) {
    std::string err;
    EXPECT_FALSE(parseOptions(c.args, err));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // The ends of the ranges still hold.
  std::string err;
  // 4294967295 is the largest unsigned 32-bit seed and 2147483647 the largest signed 32-bit hero
  // id; one more of either is among the refused cases above.
  auto o = parseOptions({"--seed", "4294967295", "--battle", "2147483647", "--showcase", "ui"}, err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->seed, 4294967295u);
  EXPECT_EQ(o->battleHero, 2147483647);
}

// The program itself: a clear message and status 2, before anything starts.
TEST(Program, OptionsAndScriptsOutOfRangeExitWithTwo) {
  fh::test::TempDir data;
  std::ofstream(data.path() / "long.fhs") << "wait 1s\nwait 1e30s\n";
  struct Case {
    std::string args, message;
  };
  for (const Case& c : std::vector<Case>{
           {"--battle 4294967297", "fourheroes: --battle needs a hero id from 1 to 2147483647"},
           {"--seed 4294967296", "fourheroes: --seed needs a whole number from 0 to 4294967295"},
           {"--showcase nonsense", "fourheroes: --showcase shows"},
           {"--data-dir ''", "fourheroes: --data-dir needs a folder"},
           {"--script " + (data.path() / "long.fhs").string(), "long.fhs:2: wait: '1e30s' is longer than a day"}}) {
    SCOPED_TRACE(c.args);
    // rfind with position 0 tests for a prefix. The case that gives its own --data-dir keeps it;
    // the others get the temporary folder, so they do not depend on a save already on the machine.
    auto r = runHeadless(c.args + (c.args.rfind("--data-dir", 0) == 0 ? "" : " --data-dir " + data.path().string()));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

TEST(Program, HeadlessDemoRunPrintsTheFrameSummary) {
  fh::test::TempDir data;
  auto r = runHeadless("--showcase demo --frames 600 --fixed-dt 0.016666667 --stats --data-dir " + data.path().string());
  EXPECT_EQ(r.status, 0);
  std::regex form(
      "frames: 600\n"
      "interval_ms: mean=[0-9.]+ median=[0-9.]+ p99=[0-9.]+ max=[0-9.]+\n"
      "work_ms: mean=[0-9.]+ median=[0-9.]+ p99=[0-9.]+ max=[0-9.]+\n");
  // The times depend on the machine, so the pattern fixes the layout and the frame count and
  // leaves the numbers open. regex_search lets other output stand around the summary.
  EXPECT_TRUE(std::regex_search(r.output, form)) << r.output;
}

TEST(Program, ABadOptionExitsWithStatus2) {
  EXPECT_EQ(runHeadless("--frames nope").status, 2);
}

TEST(Program, ScriptedRunsEndWithTheScriptsStatus) {
  fh::test::TempDir dir;
  auto write = [&](const std::string& name, const std::string& text) {
    std::string path = (dir.path() / name).string();
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
  };
  // 2000 frames of 1/60 s are about 33 s, well beyond the 5.5 s the longest script waits, so the
  // exit status comes from the script and not from the frame limit.
  std::string common = "--showcase demo --fixed-dt 0.016666667 --frames 2000 --data-dir " + dir.path().string() + " --script ";
  std::string good = write("good.txt",
                           "# the demo scene spawns on a repeating call\n"
                           "wait 0.5s\n"
                           "expect DemoScene/spawner exists\n"
                           "expect DemoScene/spawner.DemoSpawner.spawned >= 2\n"
                           "expect DemoScene/tower active\n"
                           "wait 5s\n"
                           "expect DemoScene/tower missing\n");
  EXPECT_EQ(runHeadless(common + good).status, 0);

  // This script parses but its condition does not hold after 3 frames, so it fails while running,
  // with status 3. The broken one below is refused while it is read and gives 2, the status of a
  // bad option.
  std::string bad = write("bad.txt", "wait 3\nexpect DemoScene/spawner.DemoSpawner.spawned > 1000\n");
  EXPECT_EQ(runHeadless(common + bad).status, 3);

  std::string broken = write("broken.txt", "wait 3\nfrobnicate 1 2\n");
  EXPECT_EQ(runHeadless(common + broken).status, 2);
}

TEST(Program, KeyPSavesAScreenshotNamedByTheTimeStamp) {
  fh::test::TempDir dir;
  std::string script = (dir.path() / "shot.txt").string();
  FILE* f = std::fopen(script.c_str(), "w");
  // A key command reaches input in the following frame, so the wait after it keeps the program
  // running long enough to handle the key.
  std::fputs("wait 10\nkey P\nwait 5\n", f);
  std::fclose(f);
  auto r = runRendered("--showcase --fixed-dt 0.016666667 --frames 200 --data-dir " + dir.path().string() +
                       " --script " + script);
  ASSERT_FALSE(r.noGl) << "no OpenGL context can be made here";
  ASSERT_EQ(r.status, 0) << r.output;
  // One key press must give one picture. The time stamp changes from run to run, so the name is
  // tested by its length alone: a stem of ten characters or more.
  int pngs = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path() / "screenshots"))
    if (e.path().extension() == ".png" && e.path().stem().string().size() >= 10) ++pngs;
  EXPECT_EQ(pngs, 1);
}

// The UI showcase driven as a player would: clicks, typing, scrolling, a blocker, a screenshot.
TEST(Program, ScriptedUiShowcase) {
  fh::test::TempDir dir;
  std::string script = (dir.path() / "ui.txt").string();
  FILE* f = std::fopen(script.c_str(), "w");
  // The two clicks make the count 2. Backspace takes one o from Heroo, so 王 follows Hero. The drag
  // moves the pointer up 250 units in 12 frames and leaves it held, which is why release follows.
  // Once the blocker is up, a further click on btn_count must leave the text at 2.
  std::fputs(
      "wait 5\n"
      "click Canvas/panel/btn_count\n"
      "click Canvas/panel/btn_count\n"
      "expect Canvas/panel/txt_count text == \"点击次数: 2\"\n"
      "click Canvas/panel/input_name\n"
      "type \"Heroo\"\n"
      "key Backspace\n"
      "type \"王\"\n"
      "expect Canvas/panel/input_name text == \"Hero王\"\n"
      "expect Canvas/list.ScrollList.scroll == 0\n"
      "drag 0 -420 0 -170 12\n"
      "release\n"
      "wait 10\n"
      "expect Canvas/list.ScrollList.scroll > 100\n"
      "click Canvas_High/btn_blocker\n"
      "expect Canvas_High/blocker active\n"
      "click Canvas/panel/btn_count\n"
      "expect Canvas/panel/txt_count text == \"点击次数: 2\"\n"
      "screenshot ui.png\n",
      f);
  std::fclose(f);
  auto r = runRendered("--showcase ui --fixed-dt 0.016666667 --frames 400 --data-dir " + dir.path().string() +
                       " --script " + script);
  ASSERT_FALSE(r.noGl) << "no OpenGL context can be made here";
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "ui.png"));
}

TEST(Program, ASeedMakesTheRandomDrawsRepeat) {
  // The first start draws the player's name; with the same seed two fresh profiles get the same one.
  std::string names[2];
  for (auto& name : names) {
    // Made anew in each pass, so the second run finds no stored name and has to draw one.
    fh::test::TempDir dir;
    auto r = runHeadless("--seed 7 --fixed-dt 0.016666667 --frames 5 --data-dir " + dir.path().string());
    ASSERT_EQ(r.status, 0) << r.output;
    // Reads the name from the store with the sqlite3 command line tool, which must be installed,
    // after the program has ended.
    auto out = fh::test::runCommand("sqlite3 " + (dir.path() / "prefs.sqlite").string() +
                                    " \"select value from prefs where key='name'\"");
    name = out.output;
  }
  // Guards the comparison below: two empty results or two equal error messages would match as
  // well.
  EXPECT_EQ(names[0].rfind("Name", 0), 0u) << names[0];
  EXPECT_EQ(names[0], names[1]);
}
