/*
 * Reads a level source text into a LevelSource, or throws a MapError that names the first problem
 * found with its line and column. loadLevel fetches the bytes and parseLevel hands them to a new
 * Parser, whose run splits them into lines, rejects text that is not UTF-8, and feeds the lines
 * through a header, grid and legend state machine. The legend follows the grid, so grid symbols
 * can only be judged after the last line; checkGrid does that, then tests the door, the bridge,
 * reachability and patrols. All steps fill or read the one src_ member, which run moves out at the
 * end, so a Parser serves one text only.
 */
#include "MapSource.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fh::mapbuild {

// Decides two things: legendRow refuses to redefine these characters, and checkGrid accepts them
// without a legend row. A new fixed symbol has to be listed here, or checkGrid reports it as
// unknown.
bool isBuiltinSymbol(char c) {
  switch (c) {
    case sym::Wall: case sym::Floor: case sym::Start: case sym::Door: case sym::Teleport: case sym::Chasm:
    case sym::Lane: case sym::Pillar: case sym::Crate: case sym::Torch: case sym::Crystal:
      return true;
    default:
      return false;
  }
}

// Chasm is left out because it blocks walking but is not rock: walkable excludes it separately,
// while checkDoor must not accept it as the side of a door.
bool isSolidSymbol(char c) {
  return c == sym::Wall || c == sym::Pillar || c == sym::Crate || c == sym::Torch;
}

namespace {

// The column counts bytes, not characters, as do the other columns reported by the parser.
struct Token {
  std::string text;
  int column = 0;  // from 1
};

// Splits on spaces and tabs and remembers where each piece began, so errors can point at it. With
// "  E enemy" the first token starts at index 2 and gets column 3.
std::vector<Token> tokenize(const std::string& line) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Trailing blanks end here without an empty token. Every token therefore has at least one
    // character, which run relies on when it reads t[0].text[0].
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    out.push_back({line.substr(i, j - i), static_cast<int>(i) + 1});
    i = j;
  }
  return out;
}

// The p == e test demands that the whole text is a number, so "1.5x" fails although 1.5 was read.
// from_chars also accepts "inf" and "nan", hence the isfinite test. `out` may already be
// overwritten when this returns false.
bool parseFloat(const std::string& s, float& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e && std::isfinite(out);
}

// "3.5" fails because parsing stops at the point, and a value too large for int fails through the
// error code.
bool parseInt(const std::string& s, int& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}

std::string quoted(char c) { return std::string("'") + c + "'"; }

class Parser {
public:
  // src_.file is copied from the member, since the parameter `file` has already been moved from by
  // then.
  Parser(std::string file, std::string root) : file_(std::move(file)), root_(std::move(root)) { src_.file = file_; }

  // Being noreturn, it can end a branch without a return, and the checks after a call may assume
  // that the tested condition holds.
  [[noreturn]] void fail(int line, int column, const std::string& what) const { throw MapError(file_, line, column, what); }

  // Where the first byte that does not belong to well-formed UTF-8 is; npos when there is none.
  static size_t firstNonUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      // n is the number of continuation bytes the lead byte announces; 4 marks a byte that cannot
      // start a sequence, such as a stray continuation byte.
      size_t n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
      // For n > 0 the last continuation byte must lie inside the string: a three-byte sequence at
      // index 4 of a six-byte string gives 4 + 2 >= 6 and is cut off. For n == 0 the bound is one
      // larger, so it never triggers. 0xC0 and 0xC1 could only start overlong two-byte forms,
      // which is why the overlong test below skips n == 1.
      if (n == 4 || c == 0xC0 || c == 0xC1 || c > 0xF4 || i + n >= s.size() + (n ? 0 : 1)) return i;
      uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
      for (size_t k = 1; k <= n; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 0x2) return i;
        cp = (cp << 6) | (cc & 0x3F);
      }
      // Rejects characters spelled with more bytes than needed: E0 80 AF decodes to 0x2F, below
      // 0x800. Surrogate halves and values above 0x10FFFF are no characters either.
      const bool overlong = (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000);
      if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return i;
      i += n + 1;
    }
    return std::string::npos;
  }
  [[noreturn]] void fail(SourcePos p, const std::string& what) const { fail(p.line, p.column, what); }

  // Line-by-line errors come first and whole-map errors last. The Parser is spent afterwards,
  // because src_ has been moved out.
  LevelSource run(const std::string& text) {
    std::vector<std::string> lines;
    {
      std::istringstream in(text);
      std::string l;
      while (std::getline(in, l)) {
        // Without this, a file with CRLF line ends would have grid rows one cell too wide and its
        // "end" line would not match.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
      }
    }
    // The title and names go into JSON files, which hold UTF-8 only.
    for (size_t i = 0; i < lines.size(); ++i)
      if (size_t bad = firstNonUtf8(lines[i]); bad != std::string::npos)
        fail(static_cast<int>(i) + 1, static_cast<int>(bad) + 1, "the text is not UTF-8");
    // The "end" line leads from Grid back to Header, but nothing leaves Legend, so the legend must
    // be the last section. A "theme 2" line below it is read as a legend row and fails, as its
    // first word is longer than one character.
    enum class Mode { Header, Grid, Legend } mode = Mode::Header;
    // sawGrid stays set after the grid closes, so that a second one is refused; gridEnded tells a
    // closed grid from one that ran to the end of the text.
    bool sawGrid = false, gridEnded = false, sawLevel = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      const int ln = static_cast<int>(i) + 1;
      const std::string& line = lines[i];
      // Grid lines are taken before any tokenizing, because here '#' is rock and not a comment,
      // and every blank counts as a cell.
      if (mode == Mode::Grid) {
        if (line == "end") {
          mode = Mode::Header;
          gridEnded = true;
          continue;
        }
        // Rows follow each other without gaps, so row r stands on line firstRowLine + r.
        if (src_.rows.empty()) src_.firstRowLine = ln;
        if (line.find('\t') != std::string::npos)
          fail(ln, static_cast<int>(line.find('\t')) + 1, "a tab in the grid (use one character a cell)");
        if (!src_.rows.empty() && line.size() != src_.rows[0].size()) {
          // The first column where the two widths part: with a first row of 10, a row of 8 is
          // reported at column 9 and a row of 12 at column 11.
          const int col = static_cast<int>(std::min(line.size(), src_.rows[0].size())) + 1;
          fail(ln, col, "grid row is " + std::to_string(line.size()) + " cells wide, the first row " +
                            std::to_string(src_.rows[0].size()));
        }
        // Only an empty first row gets this far; a later one already failed the width test.
        if (line.empty()) fail(ln, 1, "empty grid row (the grid ends with a line \"end\")");
        src_.rows.push_back(line);
        continue;
      }
      std::vector<Token> t = tokenize(line);
      if (t.empty()) continue;
      if (t[0].text[0] == '#' && mode == Mode::Header) {
        if (!sawGrid && !sawLevel) {  // the comment above "level" describes the level
          // Strips the leading marks, so "## Ice cave" adds "Ice cave". Several comment lines are
          // joined with one space, and a line of bare '#' adds nothing.
          size_t k = line.find_first_not_of("# ");
          if (k != std::string::npos) src_.title += (src_.title.empty() ? "" : " ") + line.substr(k);
        }
        continue;
      }
      if (mode == Mode::Legend) {
        if (t[0].text[0] == '#') continue;  // '#' is rock, never a legend symbol: a comment
        legendRow(ln, t);
        continue;
      }
      const std::string& key = t[0].text;
      if (key == "level") {
        // The size test must come first, as t[1] exists only when a value was given. The error
        // points at the value if there is one, otherwise at the keyword.
        if (t.size() != 2 || !parseInt(t[1].text, src_.level) || src_.level < 1)
          fail(ln, t.size() > 1 ? t[1].column : t[0].column, "\"level\" takes one whole number from 1");
        sawLevel = true;
      } else if (key == "theme") {
        if (t.size() != 2 || !parseInt(t[1].text, src_.theme) || src_.theme < 1)
          fail(ln, t.size() > 1 ? t[1].column : t[0].column, "\"theme\" takes one whole number from 1");
      } else if (key == "cell") {
        // Zero has to be refused here because checkDoor and checkPatrol divide by the cell size.
        if (t.size() != 2 || !parseFloat(t[1].text, src_.cell) || src_.cell <= 0)
          fail(ln, t.size() > 1 ? t[1].column : t[0].column, "\"cell\" takes one positive number (world units)");
      } else if (key == "grid") {
        if (sawGrid) fail(ln, 1, "a second grid");
        sawGrid = true;
        // Errors about something absent from the grid have no cell to point at, so they use the
        // position of this line.
        src_.gridPos = {ln, 1};
        mode = Mode::Grid;
      } else if (key == "legend") {
        mode = Mode::Legend;
      } else {
        fail(ln, t[0].column, "unknown keyword \"" + key + "\" (expected level, theme, cell, grid or legend)");
      }
    }
    // One past the last line, the place where the absent part would have been added.
    const int lastLine = static_cast<int>(lines.size()) + 1;
    if (!sawLevel) fail(1, 1, "no \"level N\" line");
    if (!sawGrid) fail(lastLine, 1, "no grid");
    if (!gridEnded) fail(lastLine, 1, "the grid has no closing \"end\" line");
    if (src_.rows.empty()) fail(src_.gridPos, "the grid is empty");
    // Needs at least one row, rows of equal width and the complete legend, all settled by now.
    checkGrid();
    return std::move(src_);
  }

private:
  // A row is symbol, kind, template, then options; a plate has no template word. So options start
  // at token 3 for "E enemy Name yaw=90" but at token 2 for "P plate decoy".
  void legendRow(int ln, const std::vector<Token>& t) {
    if (t[0].text.size() != 1) fail(ln, t[0].column, "a legend row starts with one symbol character");
    const char c = t[0].text[0];
    if (isBuiltinSymbol(c)) fail(ln, t[0].column, "symbol " + quoted(c) + " has a fixed meaning and cannot be redefined");
    if (src_.legend.count(c)) fail(ln, t[0].column, "symbol " + quoted(c) + " is already defined");
    if (t.size() < 2) fail(ln, t[0].column + 1, "symbol " + quoted(c) + " needs a kind: enemy, boss, trap, pickup or plate");
    Placement p;
    p.pos = {ln, t[0].column};
    const std::string& kind = t[1].text;
    size_t next = 3;
    if (kind == "plate") {
      p.kind = PlacementKind::Plate;
      // Plates share one fixed template, so there is no name to read and checkTemplate is not
      // called for them.
      p.templateName = "MoveRoad3";
      next = 2;
    } else {
      if (kind == "enemy") p.kind = PlacementKind::Enemy;
      else if (kind == "boss") p.kind = PlacementKind::Boss;
      else if (kind == "trap") p.kind = PlacementKind::Trap;
      else if (kind == "pickup") p.kind = PlacementKind::Pickup;
      else fail(ln, t[1].column, "unknown kind \"" + kind + "\" (enemy, boss, trap, pickup or plate)");
      if (t.size() < 3) fail(ln, t[1].column + static_cast<int>(kind.size()) + 1, "a template name is missing");
      p.templateName = t[2].text;
      checkTemplate(ln, t[2], p.kind);
    }
    // Runs after the kind and template name are set, because option decides by them which keys are
    // allowed.
    for (size_t i = next; i < t.size(); ++i) option(ln, t[i], p);
    src_.legend[c] = p;
  }

  // Catches a misspelt name here, with its position. Trap and pickup names must be on a short list
  // and also have a template file; enemies and bosses need only the file.
  void checkTemplate(int ln, const Token& name, PlacementKind kind) {
    std::string folder;
    switch (kind) {
      case PlacementKind::Enemy:
      case PlacementKind::Boss:
        folder = "Prefabs/Enemys/";
        break;
      case PlacementKind::Trap:
        if (name.text != "DiCi" && name.text != "Bomb" && name.text != "JianSu")
          fail(ln, name.column, "unknown trap \"" + name.text + "\" (DiCi, Bomb or JianSu)");
        folder = "Prefabs/Traps/";
        break;
      case PlacementKind::Pickup:
        if (name.text != "BloodBag") fail(ln, name.column, "unknown pickup \"" + name.text + "\" (BloodBag)");
        folder = "Prefabs/Traps/";
        break;
      case PlacementKind::Plate:
        return;
    }
    const std::filesystem::path f = std::filesystem::path(root_) / (folder + name.text + ".json");
    if (!std::filesystem::exists(f)) fail(ln, name.column, "no template " + folder + name.text);
  }

  // Splits at the first '='. For "dist=4.5" at column 20, eq is 4, so a complaint about the value
  // points at column 20 + 4 + 1 = 25.
  void option(int ln, const Token& tok, Placement& p) {
    const size_t eq = tok.text.find('=');
    const bool enemy = p.kind == PlacementKind::Enemy || p.kind == PlacementKind::Boss;
    // "decoy" is a bare word, so it has to be handled before the test for '='. It takes the plate
    // out of the count of driving plates in checkGrid.
    if (p.kind == PlacementKind::Plate && tok.text == "decoy") {
      p.drives = false;
      return;
    }
    if (eq == std::string::npos) fail(ln, tok.column, "expected key=value, got \"" + tok.text + "\"");
    const std::string key = tok.text.substr(0, eq), value = tok.text.substr(eq + 1);
    const int vcol = tok.column + static_cast<int>(eq) + 1;
    auto number = [&](float& out) {
      if (!parseFloat(value, out)) fail(ln, vcol, "\"" + key + "\" needs a number, got \"" + value + "\"");
    };
    if (key == "yaw") {
      number(p.yaw);
      // Keeps an explicit yaw=0 apart from no yaw at all.
      p.hasYaw = true;
    } else if (enemy && key == "patrol") {
      if (value != "None" && value != "LeftToRight" && value != "RightToLeft" && value != "DownToTop")
        fail(ln, vcol, "patrol is None, LeftToRight, RightToLeft or DownToTop, not \"" + value + "\"");
      p.patrol = value;
    } else if (enemy && key == "dist") {
      number(p.patrolDist);
      if (p.patrolDist <= 0) fail(ln, vcol, "patrol distance must be positive");
    } else if (enemy && key == "time") {
      number(p.patrolTime);
      if (p.patrolTime <= 0) fail(ln, vcol, "patrol time must be positive");
    } else if (p.templateName == "DiCi" && key == "wait") {
      number(p.wait);
    } else if (p.templateName == "DiCi" && key == "up") {
      number(p.upTime);
    } else if (p.templateName == "DiCi" && key == "down") {
      number(p.downTime);
    } else {
      // Keys that exist but belong to another kind end here too, such as dist on a trap.
      fail(ln, tok.column, "unknown option \"" + key + "\" for " + p.templateName);
    }
  }

  // Doors, lanes and legend symbols all count as walkable; flood closes the first two on request.
  bool walkable(char c) const { return !isSolidSymbol(c) && c != sym::Chasm; }

  // Cells reached from the start; `doorOpen` and `laneOpen` say whether the door and the bridge
  // lane may be walked through.
  std::vector<std::vector<bool>> flood(int sc, int sr, bool doorOpen, bool laneOpen) const {
    // A depth-first fill over the four direct neighbours, without diagonals. Pairs hold column
    // then row, while `seen` is indexed row first.
    const int w = src_.width(), h = src_.height();
    std::vector<std::vector<bool>> seen(static_cast<size_t>(h), std::vector<bool>(static_cast<size_t>(w), false));
    std::vector<std::pair<int, int>> stack{{sc, sr}};
    seen[static_cast<size_t>(sr)][static_cast<size_t>(sc)] = true;
    while (!stack.empty()) {
      auto [c, r] = stack.back();
      stack.pop_back();
      const int dc[4] = {1, -1, 0, 0}, dr[4] = {0, 0, 1, -1};
      for (int k = 0; k < 4; ++k) {
        const int nc = c + dc[k], nr = r + dr[k];
        if (nc < 0 || nr < 0 || nc >= w || nr >= h) continue;
        if (seen[static_cast<size_t>(nr)][static_cast<size_t>(nc)]) continue;
        const char ch = src_.at(nc, nr);
        if (!walkable(ch)) continue;
        if (ch == sym::Door && !doorOpen) continue;
        if (ch == sym::Lane && !laneOpen) continue;
        // Marked when pushed rather than when popped, so a cell enters the stack at most once.
        seen[static_cast<size_t>(nr)][static_cast<size_t>(nc)] = true;
        stack.push_back({nc, nr});
      }
    }
    return seen;
  }

  // One pass validates each cell and collects positions; the checks after it need the whole
  // picture. Shape checks on door and lane come before the floods, so reachability is judged on a
  // well-formed map.
  void checkGrid() {
    const int w = src_.width(), h = src_.height();
    int sc = -1, sr = -1, enemies = 0, drivers = 0;
    std::vector<std::pair<int, int>> doors, teleports, lane, placed;
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        const char ch = src_.at(c, r);
        const SourcePos p = src_.cellPos(c, r);
        if (!isBuiltinSymbol(ch) && !src_.legend.count(ch)) {
          if (ch == ' ') fail(p, "a blank cell (use '.' for floor, '~' for a chasm, '#' for rock)");
          fail(p, "unknown symbol " + quoted(ch));
        }
        // Doors and lanes are walkable too, so neither can lie on the border. checkDoor and
        // checkLane depend on this when they read the cells beside them without a bounds test.
        const bool edge = c == 0 || r == 0 || c == w - 1 || r == h - 1;
        if (edge && walkable(ch)) fail(p, "the arena is open at its edge: " + quoted(ch) + " on the border");
        if (ch == sym::Start) {
          if (sc >= 0) fail(p, "a second hero start 'S'");
          sc = c;
          sr = r;
        } else if (ch == sym::Door) {
          doors.push_back({c, r});
        } else if (ch == sym::Teleport) {
          teleports.push_back({c, r});
        } else if (ch == sym::Lane) {
          lane.push_back({c, r});
        } else if (auto it = src_.legend.find(ch); it != src_.legend.end()) {
          placed.push_back({c, r});
          if (it->second.kind == PlacementKind::Enemy || it->second.kind == PlacementKind::Boss) ++enemies;
          if (it->second.kind == PlacementKind::Plate && it->second.drives) ++drivers;
        }
      }
    }
    if (sc < 0) fail(src_.gridPos, "no hero start 'S'");
    if (doors.empty()) fail(src_.gridPos, "no door 'D'");
    if (teleports.empty()) fail(src_.gridPos, "no teleport 'T'");
    if (enemies == 0) fail(src_.gridPos, "no enemies (define an enemy or boss symbol in the legend and place it)");
    checkDoor(doors);
    // Either one calls for the other, so a lane without a plate and a driving plate without a lane
    // both fail. Decoy plates alone need no lane.
    if (!lane.empty() || drivers > 0) checkLane(lane, drivers);

    // Three fills from the start: `closed` is all that can be reached before the door opens,
    // `open` adds what lies behind it, and `nearSide` is what can be reached with the bridge out
    // as well. A teleport must be in `open` but not in `closed`; placed things must be in
    // `closed`, and enemies also in `nearSide`.
    const auto closed = flood(sc, sr, false, true);
    const auto open = flood(sc, sr, true, true);
    const auto nearSide = flood(sc, sr, false, false);
    for (auto [c, r] : teleports) {
      if (closed[static_cast<size_t>(r)][static_cast<size_t>(c)])
        fail(src_.cellPos(c, r), "the teleport can be reached without passing the door");
      if (!open[static_cast<size_t>(r)][static_cast<size_t>(c)])
        fail(src_.cellPos(c, r), "the teleport cannot be reached through the door");
    }
    for (auto [c, r] : placed) {
      const char ch = src_.at(c, r);
      const Placement& pl = src_.legend.at(ch);
      const bool enemy = pl.kind == PlacementKind::Enemy || pl.kind == PlacementKind::Boss;
      if (!closed[static_cast<size_t>(r)][static_cast<size_t>(c)])
        fail(src_.cellPos(c, r), quoted(ch) + " (" + pl.templateName + ") cannot be reached from the start");
      if (enemy && !nearSide[static_cast<size_t>(r)][static_cast<size_t>(c)])
        fail(src_.cellPos(c, r), quoted(ch) + " (" + pl.templateName +
                                     ") stands beyond the bridge and would fall into its gap while chasing");
      // "None" must be filtered out here, since checkPatrol would treat it as an upward walk.
      if (enemy && pl.patrol != "None") checkPatrol(c, r, pl);
    }
  }

  void checkDoor(const std::vector<std::pair<int, int>>& doors) {
    const int row = doors[0].second;
    int lo = doors[0].first, hi = doors[0].first;
    for (auto [c, r] : doors) {
      if (r != row) fail(src_.cellPos(c, r), "door cells must form one run in one row");
      lo = std::min(lo, c);
      hi = std::max(hi, c);
    }
    // No cell is listed twice, so a gap shows as a span larger than the count: columns 4, 5 and 7
    // span 4 but number 3.
    if (hi - lo + 1 != static_cast<int>(doors.size()))
      fail(src_.cellPos(lo, row), "door cells must form one unbroken run");
    if (!isSolidSymbol(src_.at(lo - 1, row)) || !isSolidSymbol(src_.at(hi + 1, row)))
      fail(src_.cellPos(lo, row), "the door must sit in a wall: rock on both sides of it");
    // The leaf slides 4.4 units to the right into the wall.
    const float k = src_.cell;
    const float width = static_cast<float>(hi - lo + 1) * k;
    const float slideEnd = 4.4f + width;  // right edge of the open leaf, from the door's left edge
    // Last column the open leaf covers. With 2-unit cells and a door on columns 5 and 6, slideEnd
    // is 8.4, or 4.2 cells, rounded up to 5, so lastCell is 9 and columns 7 to 9 are tested. The
    // 1e-4 stops a rounding error from adding a cell when the leaf ends exactly on a cell edge.
    const int lastCell = lo + static_cast<int>(std::ceil(slideEnd / k - 1e-4f)) - 1;
    // Stricter than the test of the door's sides: a pillar or crate is solid, yet refused where
    // the leaf slides. The column in the error is clamped, as the leaf may reach past the grid.
    for (int c = hi + 1; c <= lastCell; ++c)
      if (c >= src_.width() || (src_.at(c, row) != sym::Wall && src_.at(c, row) != sym::Torch))
        fail(src_.cellPos(std::min(c, src_.width() - 1), row),
             "the door leaf slides right into the wall: this cell must be rock '#'");
  }

  void checkLane(const std::vector<std::pair<int, int>>& lane, int drivers) {
    if (lane.empty()) fail(src_.gridPos, "a driving plate but no bridge lane '='");
    if (drivers != 1) fail(src_.gridPos, "a bridge lane needs exactly one driving plate (legend: P plate)");
    int c0 = lane[0].first, c1 = c0, r0 = lane[0].second, r1 = r0;
    for (auto [c, r] : lane) {
      c0 = std::min(c0, c);
      c1 = std::max(c1, c);
      r0 = std::min(r0, r);
      r1 = std::max(r1, r);
    }
    // Lane cells fill their bounding box exactly when their count equals its area, so a box 2 wide
    // and 3 long needs 6.
    if (static_cast<int>(lane.size()) != (c1 - c0 + 1) * (r1 - r0 + 1))
      fail(src_.cellPos(c0, r0), "the bridge lane '=' must be one rectangle");
    // The limits are in world units, so the cell size decides how many cells fit: with 1.5-unit
    // cells only two columns pass (3.0), and with 1-unit cells only three do.
    const float wide = static_cast<float>(c1 - c0 + 1) * src_.cell, longz = static_cast<float>(r1 - r0 + 1) * src_.cell;
    if (wide < 2.4f || wide > 3.0f)
      fail(src_.cellPos(c0, r0), "the bridge lane must be 2.4 to 3 units wide (the road is 2.4)");
    if (longz > 7.6f) fail(src_.cellPos(c0, r0), "the bridge lane must be at most 7.6 units long (the road is 8)");
    for (int c = c0; c <= c1; ++c) {
      if (r0 == 0 || r1 + 1 >= src_.height() || !walkable(src_.at(c, r0 - 1)) || !walkable(src_.at(c, r1 + 1)))
        fail(src_.cellPos(c, r0), "the bridge lane must join floor at both ends");
    }
    for (int r = r0; r <= r1; ++r) {
      if (src_.at(c0 - 1, r) != sym::Chasm || src_.at(c1 + 1, r) != sym::Chasm)
        fail(src_.cellPos(c0, r), "the bridge lane runs through a chasm: '~' on both sides");
    }
  }

  // Walks the straight patrol line from the enemy's cell in small steps and tests the cell under
  // each point. The distance is in world units and is divided by the cell size.
  void checkPatrol(int c, int r, const Placement& p) {
    float dx = 0, dz = 0;
    if (p.patrol == "LeftToRight") dx = p.patrolDist;
    else if (p.patrol == "RightToLeft") dx = -p.patrolDist;
    else dz = p.patrolDist;
    const float k = src_.cell;
    // Keeps samples less than a quarter cell apart, so none of the cells along the line is
    // skipped. A distance of 3 with 1.5-unit cells gives 8 + 1 = 9 steps over 2 cells.
    const int steps = static_cast<int>(std::ceil(std::max(std::abs(dx), std::abs(dz)) / k * 4)) + 1;
    for (int i = 0; i <= steps; ++i) {
      const float f = static_cast<float>(i) / static_cast<float>(steps);
      // Cell centres sit on whole multiples of the cell; a point belongs to the nearest centre.
      const int nc = c + static_cast<int>(std::lround(dx * f / k));
      // Subtracted because rows count downwards while DownToTop moves up the grid.
      const int nr = r - static_cast<int>(std::lround(dz * f / k));
      const bool inside = nc >= 0 && nr >= 0 && nc < src_.width() && nr < src_.height();
      // Points outside the grid count as wall, so the patrol fails without reading a cell that
      // does not exist.
      const char ch = inside ? src_.at(nc, nr) : sym::Wall;
      // Door and lane are walkable in general but not for a patrol, so they are named here.
      if (!walkable(ch) || ch == sym::Door || ch == sym::Lane)
        fail(src_.cellPos(c, r), "the " + p.patrol + " patrol of " + p.templateName + " walks into " + quoted(ch) +
                                     (inside ? " at column " + std::to_string(nc + 1) + " of line " +
                                                   std::to_string(src_.cellPos(nc, nr).line)
                                             : std::string(" outside the grid")));
    }
  }

  std::string file_, root_;
  LevelSource src_;
};

}  // namespace

// `file` only labels the errors and the result; nothing is opened under that name. resourcesRoot
// is where checkTemplate looks for template files.
LevelSource parseLevel(const std::string& file, const std::string& text, const std::string& resourcesRoot) {
  return Parser(file, resourcesRoot).run(text);
}

LevelSource loadLevel(const std::string& path, const std::string& resourcesRoot) {
  // Binary mode delivers the bytes unchanged, so columns and the UTF-8 check refer to what is in
  // the file; run removes the carriage returns itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MapError(path, 1, 1, "cannot read the file");
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseLevel(path, text, resourcesRoot);
}

}  // namespace fh::mapbuild
