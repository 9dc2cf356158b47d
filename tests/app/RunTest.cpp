// The fourheroes program: its options and a headless run of the demo scene.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>
#include <sys/wait.h>

#include "app/options.h"
#include "support/harness.h"

using fh::app::parseOptions;

namespace {

struct RunResult {
  int status = -1;
  std::string out;
};

RunResult runProgram(const std::string& args) {
  RunResult r;
  std::string cmd = std::string(FH_BINARY_DIR) + "/fourheroes " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace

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
  for (const Case& c : std::vector<Case>{{{"--frames", "ten"}, "--frames"},
                                         {{"--frames"}, "--frames needs a value"},
                                         {{"--fixed-dt", "0"}, "--fixed-dt"},
                                         {{"--window", "720"}, "--window"},
                                         {{"--screenshot", "100"}, "--screenshot"},
                                         {{"--bogus"}, "unknown option '--bogus'"}}) {
    std::string err;
    EXPECT_FALSE(parseOptions(c.args, err));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST(Program, HeadlessDemoRunPrintsTheFrameSummary) {
  fh::test::TempDir data;
  auto r = runProgram("--headless --frames 600 --fixed-dt 0.016666667 --stats --data-dir " + data.path().string());
  EXPECT_EQ(r.status, 0);
  std::regex form(
      "frames: 600\n"
      "interval_ms: mean=[0-9.]+ median=[0-9.]+ p99=[0-9.]+ max=[0-9.]+\n"
      "work_ms: mean=[0-9.]+ median=[0-9.]+ p99=[0-9.]+ max=[0-9.]+\n");
  EXPECT_TRUE(std::regex_search(r.out, form)) << r.out;
}

TEST(Program, ABadOptionExitsWithStatus2) {
  EXPECT_EQ(runProgram("--frames nope").status, 2);
}
