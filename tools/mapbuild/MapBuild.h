#pragma once
// Turns a checked level source into its map template, its mini-map sprites and the three
// map-level columns that depend on the layout.
#include <string>
#include <utility>
#include <vector>

#include "CompactJson.h"
#include "MapSource.h"

namespace fh::mapbuild {

struct MiniMapFrame {
  float centerX = 0, centerY = 0;  // MapLevelData.centerPos
  float worldScale = 1;            // MapLevelData.worldScale
};

struct LevelOutput {
  int theme = 1, level = 1;
  std::string prefabPath;  // under the resources folder: "Prefabs/maps/map1/Scence5.json"
  std::string prefabText;
  std::vector<std::pair<std::string, Json>> sprites;  // "map1_5" first, then pieces ("map1_3_1")
  MiniMapFrame frame;
  float camX = 0, camY = 0, camZ = 0;  // MapLevelData.camareHighPoint

  std::string centerPosText() const;
  std::string worldScaleText() const;
  std::string camText() const;
};

// Decimal text with at most `decimals` digits after the point, trailing zeros dropped ("6", "-4.5").
std::string shortNumber(float v, int decimals = 2);

LevelOutput buildLevel(const LevelSource& src);

// The atlas text with the given sprite entries replaced where they exist and added after the
// theme's other map sprites where they do not; everything else is left as it was.
// Throws std::runtime_error when the atlas is not the expected shape.
std::string spliceAtlas(const std::string& atlasText, const std::vector<std::pair<std::string, Json>>& sprites);

// The whole run over a resources folder: every resources/maps/map<T>/levelNN.txt.
struct Mismatch {
  std::string file;
  std::string what;
};
struct RunResult {
  std::vector<LevelOutput> levels;
  std::vector<Mismatch> mismatches;  // outputs (or table cells) on disk that differ from the sources
};
// `write`: write differing map templates and the atlas (never the tables). Throws MapError on a bad
// source, std::runtime_error on unreadable outputs.
RunResult run(const std::string& resourcesRoot, bool write);

}  // namespace fh::mapbuild
