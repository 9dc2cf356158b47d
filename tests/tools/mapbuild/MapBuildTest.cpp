// The map builder (tools/mapbuild): the checked-in maps, sprites and map-level cells match their
// sources; bad sources stop it with FILE:LINE:COLUMN; walls merge into few boxes; the mini-map
// picture lines up with the dots the HUD places from the table values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "MapBuild.h"
#include "MapSource.h"
#include "support/program.h"

namespace {

using fh::mapbuild::Json;
using fh::mapbuild::MapError;

const std::string kFixtures = FH_TEST_RESOURCES_DIR "/MapBuild/";

fh::mapbuild::LevelSource fixture(const std::string& name) { return fh::mapbuild::loadLevel(kFixtures + name, FH_RESOURCES_DIR); }

// ---- the checked-in outputs

TEST(MapBuildCheck, CheckedInMapsSpritesAndTableCellsMatchTheSources) {
  const fh::mapbuild::RunResult r = fh::mapbuild::run(FH_RESOURCES_DIR, false);
  EXPECT_EQ(r.levels.size(), 16u);
  for (const auto& m : r.mismatches) ADD_FAILURE() << m.file << ": " << m.what << " (run fh_mapbuild resources)";
}

TEST(MapBuildCheck, TheCommandLineCheckSucceedsAndAFaultySourceFailsWithItsPlace) {
  const std::string tool = std::string(FH_BINARY_DIR) + "/tools/mapbuild/fh_mapbuild";
  auto ok = fh::test::runCommand(tool + " --check " FH_RESOURCES_DIR);
  EXPECT_EQ(ok.status, 0) << ok.output;
  auto bad = fh::test::runCommand(tool + " --validate " + kFixtures + "unknown_symbol.txt " FH_RESOURCES_DIR);
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.output, kFixtures + "unknown_symbol.txt:8:5: unknown symbol 'q'\n");
}

// ---- bad sources

struct BadSource {
  const char* file;
  int line, column;
  const char* says;
};
void PrintTo(const BadSource& b, std::ostream* os) { *os << b.file; }

class MapBuildBadSource : public ::testing::TestWithParam<BadSource> {};

TEST_P(MapBuildBadSource, StopsWithFileLineColumnAndTheFault) {
  const BadSource& b = GetParam();
  try {
    fixture(b.file);
    FAIL() << "no error";
  } catch (const MapError& e) {
    EXPECT_EQ(e.file(), kFixtures + b.file);
    EXPECT_EQ(e.line(), b.line) << e.what();
    EXPECT_EQ(e.column(), b.column) << e.what();
    EXPECT_NE(e.message().find(b.says), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).rfind(kFixtures + b.file + ":" + std::to_string(b.line) + ":", 0), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, MapBuildBadSource,
    ::testing::Values(BadSource{"unknown_symbol.txt", 8, 5, "unknown symbol 'q'"},
                      BadSource{"no_door.txt", 3, 1, "no door"},
                      BadSource{"no_teleport.txt", 3, 1, "no teleport"},
                      BadSource{"no_start.txt", 3, 1, "no hero start"},
                      BadSource{"no_enemies.txt", 3, 1, "no enemies"},
                      BadSource{"ragged_row.txt", 7, 11, "10 cells wide"},
                      BadSource{"unknown_template.txt", 14, 9, "no template Prefabs/Enemys/Dragon"},
                      BadSource{"patrol_into_wall.txt", 8, 4, "patrol of Bat walks into '#'"},
                      BadSource{"teleport_open.txt", 7, 4, "reached without passing the door"}));

// Faults that need a grid of their own; the text is given inline.
TEST(MapBuildBadSource, BridgesPlatesAndDoorsAreChecked) {
  const std::string head = "level 1\ngrid\n";
  const std::string legend = "end\nlegend\nb enemy Bat\nP plate\n";
  struct Case {
    std::string grid;
    int line, column;
    std::string says;
  };
  const Case cases[] = {
      // The door leaf slides 4.4 right: it needs rock there.
      {"#########\n#.T.#####\n#DDD#..##\n#.......#\n#..b.S..#\n#########\n", 5, 6, "slides right into the wall"},
      // A plate without a lane.
      {"###########\n#.T.#######\n#DDD#######\n#.........#\n#..b.S.P..#\n###########\n", 2, 1, "no bridge lane"},
      // An enemy on the far side of the bridge would fall into the gap chasing the hero.
      {"###########\n#.T.#######\n#DDD#######\n#...b.....#\n#~~~===~~~#\n#~~~===~~~#\n#.........#\n#.P..S....#\n###########\n", 6, 5,
       "beyond the bridge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    try {
      fh::mapbuild::parseLevel("inline.txt", head + c.grid + legend, FH_RESOURCES_DIR);
      ADD_FAILURE() << "no error";
    } catch (const MapError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_EQ(e.column(), c.column) << e.what();
      EXPECT_NE(e.message().find(c.says), std::string::npos) << e.what();
    }
  }
}

// Names and the title go into JSON files: bytes that are not UTF-8 are an error with their place
// (the builder used to stop with an exception from the JSON writer).
TEST(MapBuildBadSource, TextThatIsNotUtf8IsRefusedWithItsPlace) {
  struct Case {
    std::string text;
    int line, column;
  };
  const Case cases[] = {
      {"# A title \xff\nlevel 1\n", 1, 11},
      {"level 1\n# \xe4\xb8\n", 2, 3},         // cut short
      {"level 1\n#\xc0\xaf\n", 2, 2},          // an overlong slash
      {"level 1\n# ok \xed\xa0\x80\n", 2, 6},  // a surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      fh::mapbuild::parseLevel("inline.txt", c.text, FH_RESOURCES_DIR);
      ADD_FAILURE() << "no error";
    } catch (const MapError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_EQ(e.column(), c.column) << e.what();
      EXPECT_EQ(e.message(), "the text is not UTF-8");
    }
  }
  // Chinese is fine.
  try {
    fh::mapbuild::parseLevel("inline.txt", "# 迷雾洞窟\nlevel 1\n", FH_RESOURCES_DIR);
  } catch (const MapError& e) {
    EXPECT_EQ(std::string(e.what()).find("UTF-8"), std::string::npos) << e.what();
  }
}

// ---- what the builder makes

Json templateOf(const fh::mapbuild::LevelOutput& out) { return Json::parse(out.prefabText); }

const Json* childNamed(const Json& node, const std::string& name) {
  if (!node.contains("children")) return nullptr;
  for (const Json& c : node["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

TEST(MapBuildOutput, WallRunsMergeIntoFewBoxesAndTheStartIsTheOrigin) {
  const auto out = fh::mapbuild::buildLevel(fixture("good.txt"));
  EXPECT_EQ(out.prefabPath, "Prefabs/maps/map1/Scence7.json");
  const Json root = templateOf(out);
  const Json* map = childNamed(root, "map");
  ASSERT_NE(map, nullptr);
  int walls = 0;
  float area = 0;
  for (const Json& c : (*map)["children"])
    if (c.value("tag", "") == "Wall") {
      ++walls;
      const Json& size = c["components"][1]["size"];
      EXPECT_EQ(c["components"][1]["type"], "BoxCollider");
      area += size[0].get<float>() * size[2].get<float>();
    }
  // 11 x 7 cells, 44 of them rock: the top and bottom rows, the rock beside the teleport room and
  // the door, the two sides. Six boxes cover them.
  EXPECT_LE(walls, 6);
  EXPECT_FLOAT_EQ(area, 44);
  // S (column 6, row 6) is the world origin; the bat (column 4, row 5) is 2 left and 1 ahead.
  const Json* enemys = childNamed(root, "enemys");
  ASSERT_NE(enemys, nullptr);
  ASSERT_EQ((*enemys)["children"].size(), 2u);
  const Json& bat = (*enemys)["children"][0];
  EXPECT_EQ(bat["name"], "Bat_1");
  EXPECT_EQ(bat["template"], "Prefabs/Enemys/Bat");
  EXPECT_EQ(bat["transform"]["position"], Json::array({-2, 0, 1}));
  EXPECT_EQ(bat["transform"]["rotation"], Json::array({0, 180, 0}));
  const Json* tp = childNamed(root, "TP");
  ASSERT_NE(tp, nullptr);
  EXPECT_EQ((*tp)["transform"]["position"], Json::array({-3, 0, 4}));
}

TEST(MapBuildOutput, PatrolsAndSpikeTimingsGoIntoOverrides) {
  const std::string text =
      "level 2\ngrid\n###########\n#.T.#######\n#DDD#######\n#.........#\n#.b.....^.#\n#....S....#\n###########\nend\n"
      "legend\nb enemy Bat patrol=LeftToRight dist=4 time=2.5\n^ trap DiCi wait=1.5 up=2\n";
  const Json root = templateOf(fh::mapbuild::buildLevel(fh::mapbuild::parseLevel("inline.txt", text, FH_RESOURCES_DIR)));
  const Json& bat = (*childNamed(root, "enemys"))["children"][0];
  EXPECT_EQ(bat["overrides"][0]["components"]["EnemyScript"],
            (Json{{"xunLuoType", 1}, {"xunluoJuLi", 4}, {"xunluoTime", 2.5}}));
  const Json& spikes = (*childNamed(root, "traps"))["children"][0];
  EXPECT_EQ(spikes["template"], "Prefabs/Traps/DiCi");
  EXPECT_EQ(spikes["overrides"][0]["components"]["DiCi"], (Json{{"startWaitTime", 1.5}, {"enableTime", 2}}));
}

// The mini-map dot of a world point lands at picture centre + centerPos + worldScale * (x, z)
// (+y up); the picture's teleport and door marks must sit where the dots of those objects go.
TEST(MapBuildOutput, TheMiniMapPictureLinesUpWithTheDots) {
  for (int level : {1, 3, 16}) {
    SCOPED_TRACE(level);
    char name[32];
    std::snprintf(name, sizeof name, "/maps/map1/level%02d.txt", level);
    const auto out = fh::mapbuild::buildLevel(fh::mapbuild::loadLevel(FH_RESOURCES_DIR + std::string(name), FH_RESOURCES_DIR));
    const Json root = templateOf(out);
    const Json& sprite = out.sprites[0].second;
    const float w = sprite["size"][0].get<float>(), h = sprite["size"][1].get<float>();
    EXPECT_LE(std::max(w, h), 222) << "the picture fits inside the rim of the 230-unit mini-map frame";
    auto dot = [&](const Json& pos) {
      const float x = pos[0].get<float>(), z = pos[2].get<float>();
      return std::pair<float, float>{w / 2 + out.frame.centerX + out.frame.worldScale * x,
                                     h / 2 - (out.frame.centerY + out.frame.worldScale * z)};
    };
    const Json* tpMark = nullptr;
    for (const Json& s : sprite["shapes"])
      if (s["type"] == "circle" && s.value("fill", "") == "#B6FFFF") tpMark = &s;
    ASSERT_NE(tpMark, nullptr);
    const auto tp = dot((*childNamed(root, "TP"))["transform"]["position"]);
    EXPECT_NEAR((*tpMark)["center"][0].get<float>(), tp.first, 0.1f);
    EXPECT_NEAR((*tpMark)["center"][1].get<float>(), tp.second, 0.1f);
    // The start (the world origin) lies inside the picture.
    const auto start = dot(Json::array({0, 0, 0}));
    EXPECT_GT(start.first, 0);
    EXPECT_LT(start.first, w);
    EXPECT_GT(start.second, 0);
    EXPECT_LT(start.second, h);
  }
}

TEST(MapBuildOutput, TheTurningRoadsPictureSitsOnTheRoad) {
  const auto out = fh::mapbuild::buildLevel(fh::mapbuild::loadLevel(FH_RESOURCES_DIR "/maps/map1/level03.txt", FH_RESOURCES_DIR));
  ASSERT_EQ(out.sprites.size(), 2u);
  EXPECT_EQ(out.sprites[1].first, "map1_3_1");
  const Json root = templateOf(out);
  const Json* road = childNamed(*childNamed(root, "map"), "road");
  ASSERT_NE(road, nullptr);
  const Json& p = (*road)["transform"]["position"];
  // MoveRoad3 hangs the picture at (0, -2.5) from the picture centre.
  EXPECT_NEAR(out.frame.centerX + out.frame.worldScale * p[0].get<float>(), 0, 0.06f);
  EXPECT_NEAR(out.frame.centerY + out.frame.worldScale * p[2].get<float>(), -2.5f, 0.06f);
  EXPECT_EQ((*road)["transform"]["rotation"], Json::array({0, 270, 0}));
  // Drawn upright at the picture's scale: 2.4 x 8 world units.
  EXPECT_NEAR(out.sprites[1].second["size"][0].get<float>(), 2.4f * out.frame.worldScale, 0.5f);
  EXPECT_NEAR(out.sprites[1].second["size"][1].get<float>(), 8 * out.frame.worldScale, 0.5f);
}

TEST(MapBuildOutput, TheTransitionCameraLooksDownOverTheExitFromInsideTheArena) {
  for (int level = 1; level <= 16; ++level) {
    SCOPED_TRACE(level);
    char name[32];
    std::snprintf(name, sizeof name, "/maps/map1/level%02d.txt", level);
    const auto src = fh::mapbuild::loadLevel(FH_RESOURCES_DIR + std::string(name), FH_RESOURCES_DIR);
    const auto out = fh::mapbuild::buildLevel(src);
    EXPECT_GE(out.camY, 20);
    EXPECT_LE(out.camY, 30);
    const Json tp = (*childNamed(templateOf(out), "TP"))["transform"]["position"];
    // The teleport is in the upper half of the view (40 degrees tall on a 9 : 19.5 screen).
    const float halfView = out.camY * std::tan(20.0f * 3.14159265f / 180.0f);
    EXPECT_GE(tp[2].get<float>(), out.camZ - 0.01f);
    EXPECT_LE(tp[2].get<float>(), out.camZ + halfView);
    EXPECT_NEAR(tp[0].get<float>(), out.camX, 0.05f);
  }
}

// ---- the atlas

TEST(MapBuildAtlas, ReplacesOnlyTheMapSpritesAndAddsNewOnesBesideThem) {
  const std::string atlas =
      "{\n  \"comment\": \"x\",\n  \"sprites\": {\n"
      "    \"dot\": {\"size\": [4, 4],   \"shapes\": []},\n"
      "    \"map1_1\": {\"size\": [8, 8], \"shapes\": [{\"type\": \"rect\", \"rect\": [0, 0, 8, 8], \"fill\": \"#FFF\"}]},\n"
      "    \"btn\": {\"size\": [2, 2], \"shapes\": [{\"type\": \"glyph\", \"char\": \"}\"}]}\n  }\n}\n";
  const Json one = {{"size", {10, 10}}, {"shapes", Json::array({{{"type", "circle"}, {"center", {5, 5}}, {"radius", 2}}})}};
  const Json two = {{"size", {6, 6}}, {"shapes", Json::array()}};
  const std::string out = fh::mapbuild::spliceAtlas(atlas, {{"map1_1", one}, {"map1_2", two}});
  // Untouched sprites keep their exact text (odd spacing and a brace inside a string included).
  EXPECT_NE(out.find("\"dot\": {\"size\": [4, 4],   \"shapes\": []}"), std::string::npos);
  EXPECT_NE(out.find("\"btn\": {\"size\": [2, 2], \"shapes\": [{\"type\": \"glyph\", \"char\": \"}\"}]}"), std::string::npos);
  const Json parsed = Json::parse(out);
  EXPECT_EQ(parsed["sprites"]["map1_1"], one);
  EXPECT_EQ(parsed["sprites"]["map1_2"], two);
  EXPECT_LT(out.find("\"map1_1\""), out.find("\"map1_2\""));
  EXPECT_LT(out.find("\"map1_2\""), out.find("\"btn\""));
  // Splicing again changes nothing.
  EXPECT_EQ(fh::mapbuild::spliceAtlas(out, {{"map1_1", one}, {"map1_2", two}}), out);
}

}  // namespace
