#pragma once
// Reading the bot's lines (app/autoplay/README.md) and summing many runs into a table per level.
#include <string>
#include <vector>

namespace fh::balance {

struct LevelClear {
  int level = 0;
  double seconds = 0;  // game time spent on the level
  int hp = 0, maxHp = 0;
};

struct RunResult {
  std::vector<LevelClear> clears;
  int resultLevel = -1;  // the result screen's level; -1 without a result line
  bool died = false;
  bool stuck = false;
  int exitCode = 0;
  std::string stuckLine;  // the bot's "stuck ..." line, naming the level and the place
  int seed = 0;
};

// The bot's lines of one run; other lines are ignored.
RunResult parseRun(const std::string& output, int exitCode);

struct LevelRow {
  int level = 0;
  int reached = 0;   // runs that started the level
  int cleared = 0;   // runs that cleared it
  double meanSeconds = 0;   // over the clears
  double meanHpShare = 0;   // health left over the clears, 0..1
};

struct Summary {
  int runs = 0, died = 0, stuck = 0, failed = 0;  // failed: no result line or a bad exit status
  std::vector<std::string> stuckLines;
  std::vector<LevelRow> levels;  // 1..levelCount
};

Summary summarize(const std::vector<RunResult>& runs, int levelCount);
// The table as printed by fh_balance.
std::string formatSummary(const std::string& title, const Summary& s);

}  // namespace fh::balance
