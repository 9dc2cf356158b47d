/*
 * Turns the text printed by many game runs into a table per level. parseRun picks the facts of one
 * run out of its lines, summarize adds the runs up and formatSummary prints the result. Values are
 * handed on without shared state. The seed is not read from the output, so the caller must set it
 * on each result before summarize names it in the stuck lines.
 */
#include "tools/balance/Report.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>

namespace fh::balance {

RunResult parseRun(const std::string& output, int exitCode) {
  static const std::regex clearLine(R"(^autoplay: level (\d+) cleared t=([0-9.]+) hp=(-?\d+)/(\d+))");
  static const std::regex resultLine(R"(^autoplay: result level=(\d+) died=([01]) stuck=([01]))");
  RunResult r;
  r.exitCode = exitCode;
  std::istringstream in(output);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, clearLine)) {
      LevelClear c;
      c.level = std::stoi(m[1]);
      c.seconds = std::stod(m[2]);
      c.hp = std::stoi(m[3]);
      c.maxHp = std::stoi(m[4]);
      r.clears.push_back(c);
    } else if (line.rfind("autoplay: stuck ", 0) == 0) {
      // Cuts the ten characters of "autoplay: " and keeps "stuck ..." onwards.
      r.stuckLine = line.substr(10);
    } else if (std::regex_search(line, m, resultLine)) {
      r.resultLevel = std::stoi(m[1]);
      r.died = m[2] == "1";
      r.stuck = m[3] == "1";
    }
  }
  return r;
}

Summary summarize(const std::vector<RunResult>& runs, int levelCount) {
  Summary s;
  s.runs = static_cast<int>(runs.size());
  s.levels.resize(static_cast<size_t>(levelCount));
  for (int i = 0; i < levelCount; ++i) s.levels[static_cast<size_t>(i)].level = i + 1;
  for (const RunResult& r : runs) {
    if (r.died) ++s.died;
    if (r.stuck) {
      ++s.stuck;
      s.stuckLines.push_back("seed " + std::to_string(r.seed) + ": " + r.stuckLine);
    }
    // A stuck run may exit with an error without counting as failed too, but a run without a
    // result line always counts.
    if (r.resultLevel < 0 || (r.exitCode != 0 && !r.stuck)) ++s.failed;
    // The level after the highest one cleared was entered as well: a run that clears 1 to 3
    // reached 1 to 4. A run without clears still counts for level 1.
    int highest = 0;
    for (const LevelClear& c : r.clears) {
      if (c.level < 1 || c.level > levelCount) continue;
      LevelRow& row = s.levels[static_cast<size_t>(c.level - 1)];
      ++row.cleared;
      row.meanSeconds += c.seconds;
      row.meanHpShare += c.maxHp > 0 ? static_cast<double>(c.hp) / c.maxHp : 0;
      highest = std::max(highest, c.level);
    }
    // A battle starts on level 1 and goes on level by level.
    for (int level = 1; level <= std::min(levelCount, highest + 1); ++level) ++s.levels[static_cast<size_t>(level - 1)].reached;
  }
  // Until here the means hold sums; levels nobody cleared stay at 0 and avoid the division.
  for (LevelRow& row : s.levels)
    if (row.cleared > 0) {
      row.meanSeconds /= row.cleared;
      row.meanHpShare /= row.cleared;
    }
  return s;
}

std::string formatSummary(const std::string& title, const Summary& s) {
  std::ostringstream out;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s: %d runs, died %d, stuck %d, failed %d\n", title.c_str(), s.runs, s.died, s.stuck,
                s.failed);
  out << buf << "  level  reached  cleared  mean_time_s  mean_hp_left\n";
  for (const LevelRow& row : s.levels) {
    // Percentages below are shares of all runs, failed ones included.
    if (row.reached == 0) continue;
    const double share = s.runs ? 100.0 * row.cleared / s.runs : 0;
    const double reached = s.runs ? 100.0 * row.reached / s.runs : 0;
    if (row.cleared)
      std::snprintf(buf, sizeof buf, "  %5d  %6.0f%%  %6.0f%%  %11.1f  %11.0f%%\n", row.level, reached, share,
                    row.meanSeconds, 100.0 * row.meanHpShare);
    else
      std::snprintf(buf, sizeof buf, "  %5d  %6.0f%%  %6.0f%%  %11s  %12s\n", row.level, reached, share, "-", "-");
    out << buf;
  }
  for (const std::string& line : s.stuckLines) out << "  " << line << "\n";
  return out.str();
}

}  // namespace fh::balance
