/*
 * Checks that atlases are drawn from JSON descriptions, that bad input ends in visible
 * placeholders, that Image components draw sprites from them, and that the baked form reproduces a
 * drawn atlas. The usual path is from text through fromJson to an Atlas, whose sprites give texel
 * rectangles that the tests then sample. baked() turns such an atlas into bytes, and fromBaked,
 * fromBakedFile or load bring it back provided the description still matches. LogCapture has to
 * exist before the call whose errors it counts. The resource roots and cache are shared by the
 * tests, so a test that changes the roots sets them back at its end.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "engine/core/resources.h"
#include "engine/ui/Atlas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui_fixture.h"

namespace fh::test {
namespace {

// Compares channel by channel, alpha included. The default tolerance of 0.02 is about 5 steps of
// an 8-bit channel (0.02 * 255 = 5.1), which leaves room for rounding when colours are stored and
// divided by alpha again.
bool near(const Color& a, const Color& b, float tol = 0.02f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol && std::fabs(a.a - b.a) <= tol;
}

// Samples the middle texel of a sprite and divides its colour by its alpha, so the result compares
// directly with the fill colour of the description. A stored (0.5, 0, 0, 0.5) comes back as (1, 0,
// 0, 0.5). A fully clear texel is returned as it is, because dividing by its alpha would divide by
// zero.
Color centreOf(const Atlas& a, const std::string& name) {
  const Sprite& s = a.sprite(name);
  Color c = a.texel(s.px + s.pw / 2, s.py + s.ph / 2);
  return c.a > 0 ? Color{c.r / c.a, c.g / c.a, c.b / c.a, c.a} : c;
}

// One atlas holds a sprite for each kind of fill or shape under test, so the sprites are also
// packed next to one another. Texels are therefore addressed from the sprite's own px and py,
// never from the atlas origin.
TEST(AtlasShapes, FillsGradientsAndAntialiasedEdges) {
  LogCapture log;
  auto a = Atlas::fromJson(R"({"sprites": {
    "box": {"size": [40, 20], "shapes": [{"type": "rect", "rect": [0, 0, 40, 20], "radius": 0, "fill": "#3366CC"}]},
    "grad": {"size": [10, 100], "shapes": [{"type": "rect", "rect": [0, 0, 10, 100], "radius": 0,
             "fill": {"linear": [[0, 0], [0, 100]], "stops": [[0, "#FF0000"], [1, "#0000FF"]]}}]},
    "disc": {"size": [40, 40], "shapes": [{"type": "circle", "center": [20, 20], "radius": 15.25, "fill": "#FFFFFF"}]},
    "ring": {"size": [40, 40], "shapes": [{"type": "circle", "center": [20, 20], "radius": 15, "outline": 4, "fill": "#FFFFFF"}]},
    "tri": {"size": [40, 40], "shapes": [{"type": "polygon", "points": [[0, 40], [20, 0], [40, 40]], "fill": "#00FF00"}]},
    "line": {"size": [40, 10], "shapes": [{"type": "stroke", "points": [[0, 5], [40, 5]], "width": 4, "fill": "#000000"}]},
    "star": {"size": [40, 40], "shapes": [{"type": "star", "center": [20, 20], "outer": 18, "inner": 8, "fill": "#FFD700"}]},
    "half": {"size": [10, 10], "shapes": [{"type": "rect", "rect": [0, 0, 10, 10], "radius": 0, "fill": "#FF000080"}]}
  }})", "Atlas/unit");
  // The streamed message is evaluated only when the check fails, so front() is reached only when
  // there is a line to return.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  EXPECT_EQ(a->sprite("box").size, (Vec2{40, 20}));
  EXPECT_TRUE(near(centreOf(*a, "box"), Color::fromHex("#3366CC")));
  const Sprite& g = a->sprite("grad");
  // Samples one row in from each end of the gradient, where the colour is still almost the pure
  // end stop. The thresholds of 0.9 leave room for the little mixing that has happened there.
  Color top = a->texel(g.px + 5, g.py + 1), bottom = a->texel(g.px + 5, g.py + g.ph - 2);
  EXPECT_GT(top.r, 0.9f);
  EXPECT_GT(bottom.b, 0.9f);
  EXPECT_TRUE(near(centreOf(*a, "disc"), {1, 1, 1, 1}));
  const Sprite& d = a->sprite("disc");
  EXPECT_EQ(a->texel(d.px + 1, d.py + 1).a, 0) << "corners of a disc stay clear";
  // The texel the disc's edge crosses is partly covered: anti-aliased.
  float edge = a->texel(d.px + 20, d.py + 4).a;
  // At one texel a unit the top of the disc lies at 20 - 15.25 = 4.75, so row 4 is covered for
  // about a quarter of its height. The fractional radius matters: with 15 the edge would fall on a
  // texel boundary and there would be no partial cover to see.
  EXPECT_GT(edge, 0.1f);
  EXPECT_LT(edge, 0.9f);
  EXPECT_EQ(centreOf(*a, "ring").a, 0) << "an outline leaves the middle empty";
  EXPECT_TRUE(near(centreOf(*a, "tri"), {0, 1, 0, 1}));
  // The left side of the triangle runs from (0, 40) to (20, 0), so near y = 2 it is only reached
  // at about x = 19. Texel (2, 2) lies well outside, although it is inside the sprite's box.
  EXPECT_EQ(a->texel(a->sprite("tri").px + 2, a->sprite("tri").py + 2).a, 0);
  EXPECT_GT(centreOf(*a, "line").a, 0.95f);
  EXPECT_GT(centreOf(*a, "star").a, 0.95f);
  // The fill's alpha byte is 80 in hexadecimal, 128 of 255 or about 0.502, hence the tolerance of
  // 0.01 around a half.
  EXPECT_NEAR(a->texel(a->sprite("half").px + 5, a->sprite("half").py + 5).a, 0.5f, 0.01f);
}

TEST(AtlasShapes, GlyphsComeFromTheFont) {
  // Stops the test at once when there is no font, so that the failure names the missing package
  // and not some empty glyph further down.
  ASSERT_TRUE(FontLibrary::instance().available()) << "no CJK font installed (fonts-wqy-microhei)";
  LogCapture log;
  auto a = Atlas::fromJson(R"({"sprites": {"plus": {"size": [40, 40], "shapes": [
    {"type": "glyph", "char": "+", "center": [20, 20], "size": 40, "fill": "#FFFFFF", "bold": true}]},
    "han": {"size": [40, 40], "shapes": [{"type": "glyph", "char": "英", "center": [20, 20], "size": 36, "fill": "#FFFFFF"}]}}})",
                           "Atlas/glyphs");
  EXPECT_TRUE(log.lines().empty());
  EXPECT_GT(centreOf(*a, "plus").a, 0.8f) << "the cross of a + passes through its centre";
  // The strokes of a Han character need not cross its centre, so the mean alpha over the whole
  // sprite is checked here and not a single texel.
  EXPECT_GT(a->meanColour("han").a, 0.1f);
}

// The message is a fragment that must occur in the logged line, not the whole line, so the wording
// around it may change freely.
struct BadCase {
  const char* json;
  const char* message;
};

// Every row describes a single sprite named s with one mistake in it. The atlas itself must still
// be created: the mistake costs that sprite its picture, one log line and nothing more.
TEST(AtlasBadInput, ABrokenSpriteIsAPlaceholderWithOneErrorNamingAtlasAndSprite) {
  const BadCase cases[] = {
      {R"({"sprites": {"s": {"size": [10, 10], "shapes": [{"type": "blob"}]}}})", "unknown shape type 'blob'"},
      {R"({"sprites": {"s": {"size": [10], "shapes": []}}})", "\"size\""},
      {R"({"sprites": {"s": {"size": [10, 10], "shapes": [{"type": "rect", "rect": [0, 0, 5, 5], "fill": "#12"}]}}})", "bad colour"},
      {R"({"sprites": {"s": {"size": [10, 10], "shapes": [{"type": "circle", "center": [5, 5], "radius": 3, "fill": "$nope"}]}}})",
       "'$nope'"},
      {R"({"sprites": {"s": {"extends": "ghost"}}})", "extends"},
      {R"({"sprites": {"s": {"size": [10, 10], "shapes": [{"type": "glyph", "char": "ab", "center": [5, 5], "size": 8}]}}})",
       "exactly one character"},
      // Numbers that would overflow the drawing (found by fuzzing: a pixel box at -infinity).
      {R"({"sprites": {"s": {"size": [10, 10], "shapes": [{"type": "circle", "center": [-1e300, 5], "radius": 3}]}}})",
       "/shapes/0/center/0: -1e+300 is beyond the 10000 units a sprite may use"},
      {R"({"sprites": {"s": {"size": [10, 10], "shapes": [{"type": "rect", "rect": [0, 0, 5, 5], "radius": 20000}]}}})",
       "is beyond the 10000 units"},
      {R"({"sprites": {"s": {"size": [10, 10], "shapes": [{"type": "star", "center": [5, 5], "outer": 4, "inner": 2, "count": 9999}]}}})",
       "a star needs a count from 2 to 64"},
      {R"({"sprites": {"s": {"size": [10, 10], "shapes": [{"type": "glyph", "char": "a", "center": [5, 5], "size": 5000}]}}})",
       "a glyph's \"size\" must be between 1 and 1024 units"},
  };
  for (const auto& c : cases) {
    // A new capture for each row keeps the lines of earlier rows out of the count below.
    LogCapture log;
    auto a = Atlas::fromJson(c.json, "Atlas/bad");
    ASSERT_TRUE(a);
    // This has to be an ASSERT, because the checks that follow index the first line. It also rules
    // out follow-up errors: a sprite that fails must not be reported a second time.
    ASSERT_EQ(log.lines().size(), 1u) << c.json;
    EXPECT_NE(log.lines()[0].find("Atlas/bad"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("'s'"), std::string::npos);
    EXPECT_NE(log.lines()[0].find(c.message), std::string::npos) << log.lines()[0];
    ASSERT_TRUE(a->has("s"));
    EXPECT_TRUE(a->sprite("s").placeholder);
    // The mean is taken over the whole sprite and its limits are loose, so the placeholder may
    // carry a pattern as long as red and blue dominate green.
    Color m = a->meanColour("s");
    EXPECT_GT(m.r, 0.5f);
    EXPECT_GT(m.b, 0.5f);
    EXPECT_LT(m.g, 0.3f) << "magenta, impossible to miss";
  }
}

// Looking up an unknown name gives a placeholder each time, but only the first lookup logs. Code
// that asks for the same sprite every frame would otherwise flood the log.
TEST(AtlasBadInput, AMissingSpriteIsReportedOnce) {
  LogCapture log;
  auto a = Atlas::fromJson(R"({"sprites": {}})", "Atlas/empty");
  EXPECT_TRUE(a->sprite("icon_99").placeholder);
  EXPECT_TRUE(a->sprite("icon_99").placeholder);
  EXPECT_EQ(log.count("no sprite 'icon_99'"), 1u);
  EXPECT_NE(log.lines()[0].find("Atlas/empty"), std::string::npos);
}

TEST(AtlasBadInput, TextThatIsNotJsonGivesAnAtlasOfPlaceholders) {
  LogCapture log;
  auto a = Atlas::fromJson("{\"sprites\": ", "Atlas/cut");
  EXPECT_TRUE(a->broken());
  EXPECT_TRUE(a->sprite("anything").placeholder);
  // Counted after the lookup above, so the parse error is the only line: an atlas that is broken
  // as a whole does not add an error for the sprite asked of it.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("Atlas/cut"), std::string::npos);
}

using AtlasImages = UiTest;

TEST_F(AtlasImages, ImagesTakeSpritesByAtlasPathAndName) {
  auto* o = make(R"({"name": "img", "rect": {"size": [1, 1]}, "components": [{"type": "Image", "sprite": "Ui/TestAtlas:red_box"}]})", canvas);
  auto* img = o->getComponent<Image>();
  ASSERT_TRUE(img->currentSprite());
  EXPECT_FALSE(img->currentSprite()->placeholder);
  // The rectangle starts at 1 x 1, so a size of 20 x 10 afterwards can only have come from the
  // sprite.
  img->setNativeSize();
  EXPECT_EQ(o->getComponent<RectTransform>()->size(), (Vec2{20, 10}));
  img->setSprite(SpriteRef{"Ui/TestAtlas", "blue_dot"});
  EXPECT_TRUE(img->currentSprite()->sliced());
  EXPECT_TRUE(near(centreOf(*Atlas::load("Ui/TestAtlas"), "blue_dot"), {0, 0, 1, 1}));
  // A broken file and a missing atlas: placeholders, one error each naming atlas and sprite.
  resources().clearCache();
  // Emptying the log together with the cache lets the counts below start from zero and cover only
  // the two failing atlases.
  world->log().clear();
  img->setSprite(SpriteRef{"Ui/BrokenAtlas", "a"});
  EXPECT_TRUE(img->currentSprite()->placeholder);
  img->setSprite(SpriteRef{"Atlas/none", "icon_1"});
  EXPECT_TRUE(img->currentSprite()->placeholder);
  // Asked a second time on purpose: the count of one below then also shows that repeated access to
  // a missing atlas does not log again.
  EXPECT_TRUE(img->currentSprite()->placeholder);
  EXPECT_EQ(world->log().count("Ui/BrokenAtlas"), 1u);
  EXPECT_EQ(world->log().count("Atlas/none"), 1u);
  EXPECT_TRUE(world->log().contains("icon_1"));
}

// Calls populate directly with an identity transform and a white tint, so the vertices depend only
// on the rectangle, the sprite's border and the viewport. A border on all four sides cuts the
// image into 3 x 3 = 9 quads.
TEST_F(AtlasImages, NineSlicedImagesKeepTheirCorners) {
  auto* o = make(R"({"name": "img", "rect": {"size": [200, 100]}, "components": [{"type": "Image", "sprite": "Ui/TestAtlas:blue_dot"}]})", canvas);
  UiBatch batch;
  batch.setViewport(1, {720, 1560});
  o->getComponent<Image>()->populate(batch, Affine2{}, {1, 1, 1, 1});
  ASSERT_EQ(batch.quadCount(), 9u);
  // The lower-left corner quad is 4 x 4 units, as the border says.
  const auto& v = batch.vertices();
  // The first four vertices belong to the lower-left quad. They are in window pixels, where y
  // grows downwards, so the bottom vertex v[0] has the larger y and is the one subtracted from. At
  // scale 1 a unit is a pixel.
  EXPECT_NEAR(v[3].x - v[0].x, 4, 1e-3);
  EXPECT_NEAR(v[0].y - v[1].y, 4, 1e-3);
  // A horizontal fill of 0.3 cuts the quads at 30% of the width.
  auto* img = o->getComponent<Image>();
  img->fillMethod = "horizontal";
  img->fillAmount = 0.3f;
  // Without this the vertices of the full image would remain in the batch and the maximum below
  // would be the uncut right edge.
  batch.clear();
  img->populate(batch, Affine2{}, {1, 1, 1, 1});
  float maxX = -1e9f;
  for (const auto& vx : batch.vertices()) maxX = std::max(maxX, vx.x);
  // The left edge is at 360 - 100 = 260 and the fill adds 0.3 * 200 = 60, so nothing may reach
  // beyond x = 320.
  EXPECT_NEAR(maxX, 360 - 100 + 60, 1e-3);  // window pixels: the canvas centre is at x 360
}

// Every shipped atlas loads without an error and has the sprites the screens name.
TEST(AtlasShipped, AllSevenLoadCleanly) {
  ASSERT_TRUE(FontLibrary::instance().available()) << "no CJK font installed (fonts-wqy-microhei)";
  // Only the names listed here are looked up. An atlas may hold more sprites, and a sprite that a
  // screen starts to use has to be added by hand to be covered.
  const std::map<std::string, std::vector<std::string>> needed = {
      {"Atlas/login", {"logo", "btn_login"}},
      {"Atlas/main", {"btn_green", "btn_blue", "btn_orange", "btn_red", "panel_bg", "tab_on", "tab_off"}},
      {"Atlas/icon", {"icon_1", "icon_2", "icon_10", "buff_1", "buff_13", "skill_1", "skill_4"}},
      {"Atlas/hero", {"btn_choice1", "btn_choice2", "btn_choice3", "btn_choice4"}},
      {"Atlas/game", {"joystick_bg", "joystick_knob", "bar_bg", "bar_hp", "buffbg_1", "buffbg_2", "buffbg_3",
                      "buffbg_small_1", "buffbg_small_2", "buffbg_small_3"}},
      {"Atlas/shop", {"shop_gold_small", "shop_gold_large", "shop_diamond_free", "shop_talent_small"}},
      {"Atlas/map", {"map1_3_1", "dot_hero"}},
  };
  // Leaves the generated directory out, so that no baked file from there stands in for the drawing
  // and the shipped descriptions themselves are rasterised.
  resources().setRoots({FH_RESOURCES_DIR});
  for (const auto& [path, sprites] : needed) {
    LogCapture log;
    auto a = Atlas::load(path);
    ASSERT_TRUE(a) << path;
    EXPECT_TRUE(log.lines().empty()) << path << ": " << log.lines().front();
    for (const auto& s : sprites) {
      ASSERT_TRUE(a->has(s)) << path << ":" << s;
      // Having the name is not enough, since a sprite whose shapes all fall outside its box would
      // still exist. A mean alpha above 0.05 shows that something was drawn.
      EXPECT_GT(a->meanColour(s).a, 0.05f) << path << ":" << s << " is empty";
    }
    EXPECT_LE(a->width(), 2048) << path;
  }
  // The roots belong to the shared resources object, so the usual pair is put back for the tests
  // that run later.
  resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
}

// ---------------------------------------------------------------------------------------------
// Pre-rasterised atlases

const char* const kBakeSource = R"({"sprites": {
  "box": {"size": [12, 8], "border": [2, 2, 2, 2], "shapes": [{"type": "rect", "rect": [0, 0, 12, 8], "radius": 2, "fill": "#3366CC"}]},
  "dot": {"size": [9, 9], "shapes": [{"type": "circle", "center": [4.5, 4.5], "radius": 4, "fill": "#FF8800"}]},
  "bad": {"size": [10, 10], "shapes": [{"type": "blob"}]}
}})";

// Compares everything a user of an atlas can read: texels, names, sprite geometry, texture
// coordinates and placeholder flags. Numbers are compared exactly, because a baked atlas has to be
// a faithful copy and not a close one. A failing ASSERT in here returns from this helper only, and
// the calling test goes on.
void expectSameAtlas(const Atlas& got, const Atlas& want) {
  ASSERT_EQ(got.width(), want.width());
  ASSERT_EQ(got.height(), want.height());
  // Compared inside EXPECT_TRUE so that a difference prints the short message and not the contents
  // of two large vectors.
  EXPECT_TRUE(got.pixels() == want.pixels()) << "texels differ";
  EXPECT_EQ(got.spriteNames(), want.spriteNames());
  EXPECT_EQ(got.broken(), want.broken());
  for (const std::string& name : want.spriteNames()) {
    const Sprite &g = got.sprite(name), &w = want.sprite(name);
    EXPECT_EQ(g.size, w.size) << name;
    EXPECT_EQ(g.border, w.border) << name;
    EXPECT_EQ(std::tie(g.px, g.py, g.pw, g.ph), std::tie(w.px, w.py, w.pw, w.ph)) << name;
    EXPECT_EQ(std::tie(g.u0, g.v0, g.u1, g.v1), std::tie(w.u0, w.v0, w.u1, w.v1)) << name;
    EXPECT_EQ(g.placeholder, w.placeholder) << name;
  }
  EXPECT_EQ(got.placeholder().pw, want.placeholder().pw);
  EXPECT_TRUE(got.placeholder().placeholder);
}

TEST(AtlasBaked, ComesBackAsRasterisedAndLogsTheSameErrors) {
  std::shared_ptr<Atlas> fresh;
  std::string bytes;
  {
    // This capture lives only in the inner block, so the error from drawing the source does not
    // end up in the outer capture, which must see only what fromBaked logs.
    LogCapture log;
    fresh = Atlas::fromJson(kBakeSource, "Atlas/bake");
    bytes = fresh->baked(kBakeSource);
    ASSERT_EQ(fresh->problems().size(), 1u);
  }
  LogCapture log;
  auto back = Atlas::fromBaked(bytes, kBakeSource, "Atlas/bake");
  ASSERT_TRUE(back);
  expectSameAtlas(*back, *fresh);
  EXPECT_TRUE(back->sprite("bad").placeholder);
  EXPECT_TRUE(back->sprite("box").sliced());
  ASSERT_EQ(log.lines().size(), 1u) << "the broken sprite is reported on every load";
  // The baked bytes carry the errors of the original drawing along, and loading logs them again
  // word for word. Otherwise a broken sprite would go unnoticed as soon as its atlas had been
  // baked.
  EXPECT_EQ(log.lines()[0], fresh->problems()[0]);
  EXPECT_NE(back->serial(), fresh->serial()) << "a texture of its own";
}

TEST(AtlasBaked, ServesOnlyTheDescriptionItWasMadeFrom) {
  auto fresh = Atlas::fromJson(kBakeSource, "Atlas/bake");
  const std::string bytes = fresh->baked(kBakeSource);
  std::string edited = kBakeSource;
  // Replaces the 7 characters of the colour with another 7, so the text keeps its length and
  // differs in a single digit. A check that compared only lengths would let it through.
  edited.replace(edited.find("#FF8800"), 7, "#FF8801");
  std::string flipped = bytes;
  flipped[8] ^= 1;  // the format number
  struct Case {
    const char* what;
    std::string bytes, source;
    bool damaged;  // reported as such (not merely another description's)
  };
  // The first four rows are ordinary misses, bytes that do not belong to this description and
  // format, and are refused silently. The last three match the description but have the wrong
  // length, which is reported as damage.
  const Case cases[] = {
      {"another description", bytes, edited, false},
      {"another format", flipped, kBakeSource, false},
      {"not a baked file", std::string("{\"sprites\": {}}"), kBakeSource, false},
      {"empty file", std::string(), kBakeSource, false},
      {"cut short in the texels", bytes.substr(0, bytes.size() - 5), kBakeSource, true},
      {"cut short in the sprites", bytes.substr(0, 120), kBakeSource, true},
      {"longer than its texels", bytes + "xx", kBakeSource, true},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(Atlas::fromBaked(c.bytes, c.source, "Atlas/bake")) << c.what;
    EXPECT_EQ(log.count("damaged"), c.damaged ? 1u : 0u) << c.what;
  }
}

TEST(AtlasBaked, LoadTakesTheBakedFileOfItsDescriptionFromAnyRoot) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directories.
  const auto root = std::filesystem::temp_directory_path() / ("fh-atlas-bake-" + std::to_string(::getpid()));
  const auto jsonRoot = root / "src", bakedRoot = root / "gen";
  std::filesystem::create_directories(jsonRoot / "Atlas");
  std::filesystem::create_directories(bakedRoot / "Atlas");
  auto write = [](const std::filesystem::path& f, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // the next step can read all of it.
    std::ofstream(f, std::ios::binary) << bytes;
  };
  write(jsonRoot / "Atlas/t.json", kBakeSource);
  // A baked file whose first texel was changed afterwards: seen only when the file is used.
  auto fresh = Atlas::fromJson(kBakeSource, "Atlas/t");
  std::string bytes = fresh->baked(kBakeSource);
  // The texels are the last part of the file, so the first of them sits at the file size less
  // their byte count. This also lets the test cut the file at a chosen place further down.
  const size_t firstTexel = bytes.size() - fresh->pixels().size();
  bytes[firstTexel] = static_cast<char>(77);
  write(bakedRoot / "Atlas/t.atlas", bytes);

  // The description and the baked file lie under different roots, so load has to search the roots
  // for each of them separately.
  resources().setRoots({jsonRoot, bakedRoot});
  auto loaded = Atlas::load("Atlas/t");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->pixels()[0], 77) << "the baked file was used";
  EXPECT_EQ(loaded->sprite("dot").pw, fresh->sprite("dot").pw);
  // Once a texture holds them the texels may be let go: read again from the file when asked for.
  // An atlas drawn from its text has nowhere to read them from and keeps them.
  loaded->releasePixels();
  ASSERT_EQ(loaded->pixels().size(), fresh->pixels().size());
  EXPECT_EQ(loaded->pixels()[0], 77);
  // Taken as a copy, not a reference, so there is something independent to compare with after the
  // release.
  const std::vector<uint8_t> freshTexels = fresh->pixels();
  fresh->releasePixels();
  EXPECT_TRUE(fresh->pixels() == freshTexels);

  // Its texels are read when first asked for: a file cut short by then leaves them empty, with an
  // error naming the atlas.
  auto early = Atlas::fromBakedFile(bakedRoot / "Atlas/t.atlas", kBakeSource, "Atlas/t");
  ASSERT_TRUE(early);
  // Keeps everything before the texels and the first 10 bytes of them. The atlas opened above has
  // already accepted the file, so the loss can only show when the texels are read.
  std::filesystem::resize_file(bakedRoot / "Atlas/t.atlas", firstTexel + 10);
  {
    LogCapture log;
    ASSERT_EQ(early->pixels().size(), fresh->pixels().size());
    // The changed first byte, 77, is still in the shortened file, yet 0 comes back: a partial read
    // is dropped as a whole. The size stays the full one, so code that indexes by width and height
    // remains within bounds.
    EXPECT_EQ(early->pixels()[0], 0);
    EXPECT_EQ(log.count("Atlas/t: cannot read its texels"), 1u);
  }
  EXPECT_FALSE(Atlas::fromBakedFile(bakedRoot / "Atlas/t.atlas", kBakeSource, "Atlas/t")) << "now damaged";
  EXPECT_FALSE(Atlas::fromBakedFile(root / "none.atlas", kBakeSource, "Atlas/t"));

  // The description changes (a test fixture shadowing a shipped atlas, or an edit not yet built):
  // rasterised from the text again.
  std::string edited = kBakeSource;
  edited.replace(edited.find("#FF8800"), 7, "#00FF00");
  write(jsonRoot / "Atlas/t.json", edited);
  // Without this, load could hand back the atlas it made from the earlier text.
  resources().clearCache();
  auto redrawn = Atlas::load("Atlas/t");
  ASSERT_TRUE(redrawn);
  // The baked file is still under its root but was made from the old text, so load must pass it
  // over and give the same result as a direct drawing of the new text.
  expectSameAtlas(*redrawn, *Atlas::fromJson(edited, "Atlas/t"));
  // The roots are moved away first, so they no longer point into the directory when it is deleted.
  resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
  std::filesystem::remove_all(root);
}

// The build's pre-rasterised files are those of the shipped descriptions as they are now.
TEST(AtlasBaked, TheBuildHasOneForEveryShippedAtlasAndItMatches) {
  ASSERT_TRUE(FontLibrary::instance().available()) << "no CJK font installed (fonts-wqy-microhei)";
  resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(FH_RESOURCES_DIR) / "Atlas")) {
    // The directory may hold other files too. For a description the resource path is rebuilt
    // without its extension: icon.json becomes Atlas/icon.
    if (entry.path().extension() != ".json") continue;
    const std::string path = "Atlas/" + entry.path().stem().string();
    const std::string text = *resources().readText(path);
    auto file = resources().find(path, {Atlas::kBakedExtension});
    ASSERT_TRUE(file) << path << " has no pre-rasterised file";
    std::ifstream in(*file, std::ios::binary);
    // The extra parentheses around the first argument are needed, as without them the line would
    // declare a function instead of a string.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto baked = Atlas::fromBaked(bytes, text, path);
    ASSERT_TRUE(baked) << path << ": the pre-rasterised file is out of date";
    // fromBaked accepts a file on its description and format alone. A change to the drawing code
    // that alters texels but neither of those two is caught only by this comparison with a new
    // drawing.
    expectSameAtlas(*baked, *Atlas::fromJson(text, path));
  }
}

}  // namespace
}  // namespace fh::test
