#pragma once
// A level source: an ASCII grid (one character a cell) and a legend of placement symbols.
// Format: resources/maps/README.md.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fh::mapbuild {

// "FILE:LINE:COLUMN: what is wrong" (line and column from 1).
class MapError : public std::runtime_error {
public:
  MapError(const std::string& file, int line, int column, const std::string& what)
      : std::runtime_error(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what),
        file_(file), line_(line), column_(column), what_(what) {}
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& message() const { return what_; }

private:
  std::string file_;
  int line_, column_;
  std::string what_;
};

// Where a thing was written in the source.
struct SourcePos {
  int line = 0, column = 0;
};

enum class PlacementKind { Enemy, Boss, Trap, Pickup, Plate };

// One legend row: what a symbol puts on its cell.
struct Placement {
  PlacementKind kind = PlacementKind::Enemy;
  std::string templateName;  // "Bat", "DiCi", "BloodBag", "MoveRoad3"
  std::string patrol = "None";
  float patrolDist = 3, patrolTime = 3;
  float yaw = 180;  // enemies face the start (−z) by default
  bool hasYaw = false;
  float wait = 0, upTime = 3, downTime = 3;  // spikes
  bool drives = true;                        // plates: this plate turns the road
  SourcePos pos;
};

struct LevelSource {
  std::string file;    // as given, used in messages
  std::string title;   // the first comment line
  int theme = 1;
  int level = 0;
  float cell = 1;      // world units per cell
  std::vector<std::string> rows;  // top row first (+z)
  int firstRowLine = 0;           // source line of rows[0]
  SourcePos gridPos;              // the "grid" keyword
  std::map<char, Placement> legend;

  char at(int col, int row) const { return rows[static_cast<size_t>(row)][static_cast<size_t>(col)]; }
  int width() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
  int height() const { return static_cast<int>(rows.size()); }
  SourcePos cellPos(int col, int row) const { return {firstRowLine + row, col + 1}; }
};

// Symbols with a fixed meaning.
namespace sym {
constexpr char Wall = '#', Floor = '.', Start = 'S', Door = 'D', Teleport = 'T', Chasm = '~', Lane = '=',
               Pillar = 'o', Crate = 'x', Torch = '!', Crystal = '*';
}
bool isBuiltinSymbol(char c);
// Blocks characters: walls, pillars, crates, torch walls.
bool isSolidSymbol(char c);

// Reads and checks a level file. `resourcesRoot` is where "Prefabs/..." templates are looked up.
// Throws MapError.
LevelSource parseLevel(const std::string& file, const std::string& text, const std::string& resourcesRoot);
LevelSource loadLevel(const std::string& path, const std::string& resourcesRoot);

}  // namespace fh::mapbuild
