/*
 * Builds battle scene prefabs and mini-map sprites from level text files. run reads the sources in
 * a fixed order, has a Builder turn each into a LevelOutput, then writes or compares the prefabs
 * and the atlas and checks the level table. Builder first locates the door, teleport and lane,
 * then settles the mini-map scale and the camera, and the methods that emit nodes and sprites read
 * those members, so the order of calls in build matters. In world coordinates the start cell is
 * the origin, x grows with the column and z grows towards row 0.
 */
#include "MapBuild.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <tuple>
#include <type_traits>

#include "engine/core/json.h"

namespace fh::mapbuild {

namespace fs = std::filesystem;

namespace {

// Heights and sizes of the built pieces, in world units.
constexpr float kWallHeight = 2.6f;     // the door leaf is 2.6 tall and rises 0.2 while it slides
constexpr float kLowWallHeight = 1.5f;  // rock inside the arena
constexpr float kNearWallHeight = 0.5f; // the border row nearest the camera: a kerb, so that it hides nobody
constexpr float kCapHeight = 0.25f;     // its top clears the sliding door leaf (2.8)
constexpr float kFloorDepth = 0.6f;
// Together with kFloorDepth this makes 4.0, so the foot of a cliff meets the abyss plane at
// kAbyssY. Changing one of the three alone opens a gap or lets the rock pass through the plane.
constexpr float kCliffDepth = 3.4f;     // rock under a floor that borders a chasm
constexpr float kAbyssY = -4.0f;        // the dark bottom of a chasm
constexpr float kTile = 2.0f;           // floor tiles; edges at odd coordinates, so the start sits mid-tile
constexpr float kRoadWidth = 2.4f;      // Prefabs/Traps/TurnRoad
constexpr float kRoadLength = 8.0f;

// The battle camera (Prefabs/Game/GameWorld): 40 degrees of vertical view on a 9 : 19.5 portrait
// screen. The transition camera looks straight down.
constexpr float kTanHalfV = 0.36397023f;  // tan(20 degrees)
// About 0.168, so a camera at height 30 sees 2 * 30 * 0.168, or roughly 10.1 units, across the
// screen.
constexpr float kTanHalfH = kTanHalfV * 9.0f / 19.5f;
constexpr float kCamMin = 20, kCamMax = 30;  // above 30 the battle fog starts to swallow the floor

// Mini-map: the frame (Prefabs/Layers/GameUILayer "miniMap") is 230 units with a 4-unit rim.
constexpr float kPictureMax = 196;
constexpr float kScaleMax = 7;
constexpr float kPictureMargin = 4;
// MoveRoad3 hangs the road's picture at (0, -2.5) from the centre of the map picture.
constexpr float kRoadPictureY = -2.5f;

double r3(float v) { return round3(static_cast<double>(v)); }
Json vec(float x, float y, float z) { return Json::array({r3(x), r3(y), r3(z)}); }
Json vec2(float x, float y) { return Json::array({r3(x), r3(y)}); }

float round1(float v) {
  float r = std::round(v * 10.0f) / 10.0f;
  return r == 0 ? 0.0f : r;
}
float floor1(float v) { return std::floor(v * 10.0f + 1e-4f) / 10.0f; }

// A yaw of 0 leaves the rotation out, which keeps unturned nodes short in the prefab text.
Json transform(float x, float y, float z, float yaw = 0) {
  Json t = Json::object();
  t["position"] = vec(x, y, z);
  if (yaw != 0) t["rotation"] = vec(0, yaw, 0);
  return t;
}

Json box(float w, float h, float d, const std::string& material, int slot = -1) {
  Json m = {{"type", "MeshRenderer"}, {"mesh", {{"primitive", "box"}, {"size", vec(w, h, d)}}}, {"material", material}};
  if (slot >= 0) m["slot"] = slot;
  return m;
}
Json plane(float w, float d, const std::string& material, int slot = -1) {
  Json m = {{"type", "MeshRenderer"}, {"mesh", {{"primitive", "plane"}, {"size", vec2(w, d)}}}, {"material", material}};
  if (slot >= 0) m["slot"] = slot;
  return m;
}
// cy lifts the box relative to its node. It is needed where the node stands on the floor or where
// the mesh is lower than what should block.
Json boxCollider(float w, float h, float d, float cy = 0) {
  Json c = {{"type", "BoxCollider"}, {"size", vec(w, h, d)}};
  if (cy != 0) c["center"] = vec(0, cy, 0);
  return c;
}

struct Rect {
  int c0, r0, c1, r1;  // inclusive cells
};

// Greedy cover of the cells that pass `take` by rectangles: the longest run of a row first, then
// as many rows below as repeat it. `take` sees the symbol, or the column and row when it asks for them.
template <class Pred>
std::vector<Rect> mergeRects(const LevelSource& s, Pred take) {
  // For rows "##." and "###" a test for '#' gives {0,0,1,1} first and then the single cell
  // {2,1,2,1}. The rectangles don't overlap, and they come out in scan order of their top left
  // cells, which decides the numbers in names such as floor_2.
  const int w = s.width(), h = s.height();
  std::vector<std::vector<bool>> used(static_cast<size_t>(h), std::vector<bool>(static_cast<size_t>(w), false));
  auto takes = [&](int c, int r) {
    // The choice has to be made at compile time: a predicate that takes one symbol would not
    // compile if called with a column and a row.
    if constexpr (std::is_invocable_v<Pred, int, int>) return take(c, r);
    else return take(s.at(c, r));
  };
  auto free = [&](int c, int r) { return takes(c, r) && !used[static_cast<size_t>(r)][static_cast<size_t>(c)]; };
  std::vector<Rect> out;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      // Cells inside an earlier rectangle fail this test, so the scan can run over the whole grid
      // without going back.
      if (!free(c, r)) continue;
      int c1 = c;
      while (c1 + 1 < w && free(c1 + 1, r)) ++c1;
      int r1 = r;
      auto rowFree = [&](int rr) {
        for (int cc = c; cc <= c1; ++cc)
          if (!free(cc, rr)) return false;
        return true;
      };
      while (r1 + 1 < h && rowFree(r1 + 1)) ++r1;
      // Marking the cells as used is what stops the next rectangles from covering them again.
      for (int rr = r; rr <= r1; ++rr)
        for (int cc = c; cc <= c1; ++cc) used[static_cast<size_t>(rr)][static_cast<size_t>(cc)] = true;
      out.push_back({c, r, c1, r1});
    }
  }
  return out;
}

unsigned cellHash(int c, int r, int level) {
  // Unsigned arithmetic wraps by definition, so a cell of a level gets the same number on every
  // run. The props take their yaw from it; a truly random value would make the prefab text differ
  // each time and the comparison in run would fail.
  unsigned h = static_cast<unsigned>(c) * 73856093u ^ static_cast<unsigned>(r) * 19349663u ^
               static_cast<unsigned>(level) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

// XunLuoType of EnemyScript.
int xunLuoValue(const std::string& patrol) {
  if (patrol == "LeftToRight") return 1;
  if (patrol == "RightToLeft") return 2;
  if (patrol == "DownToTop") return 3;
  // "None" and names not listed above end up here.
  return 0;
}

class Builder {
public:
  // Keeps a reference to the source, so the source must outlive the Builder. The start cell has to
  // be found before anything else, since cx and cz measure from it; if several cells hold the
  // symbol, the last one scanned counts.
  explicit Builder(const LevelSource& s) : s_(s), k_(s.cell) {
    for (int r = 0; r < s.height(); ++r)
      for (int c = 0; c < s.width(); ++c)
        if (s.at(c, r) == sym::Start) {
          sc_ = c;
          sr_ = r;
        }
  }

  LevelOutput build() {
    LevelOutput out;
    out.theme = s_.theme;
    out.level = s_.level;
    out.prefabPath = "Prefabs/maps/map" + std::to_string(s_.theme) + "/Scence" + std::to_string(s_.level) + ".json";
    // Must come first: frame needs the lane and the arena, camera needs the teleport, and tallRock
    // needs the door row.
    findPieces();
    frame(out);
    camera(out);

    // Floors and walls hang right under "map": the battle looks for "map/floor" (tag "Floor") and
    // "map/door"; every wall is a "Wall" with its own box.
    Json map = {{"name", "map"}, {"children", Json::array()}};
    for (Json& f : floors()) map["children"].push_back(std::move(f));
    for (Json& w : walls()) map["children"].push_back(std::move(w));
    map["children"].push_back(door());
    // The road, its gate and the chasm rims belong together and appear only when the grid has lane
    // cells.
    if (hasLane_) {
      map["children"].push_back(road());
      map["children"].push_back(gate());
      map["children"].push_back(edges());
    }
    // this-> is required, because inside its own initializer the name props already means the new
    // variable. The same holds for traps below.
    Json props = this->props();
    if (!props["children"].empty()) map["children"].push_back(props);

    Json root = Json::object();
    root["name"] = "Scence" + std::to_string(s_.level);
    root["comment"] = "Made by tools/mapbuild from resources/maps/map" + std::to_string(s_.theme) + "/level" +
                      twoDigits(s_.level) + ".txt; edit that file, not this one. " + s_.title;
    // Json::array keeps a lone child as a one-element list.
    root["children"] = Json::array({map});
    Json traps = this->traps();
    if (!traps["children"].empty()) root["children"].push_back(traps);
    root["children"].push_back(teleport());
    root["children"].push_back(enemies());
    out.prefabText = prettyJson(root) + "\n";
    // Reads the scale and centre that frame stored, so it can't be moved ahead of that call.
    sprites(out);
    return out;
  }

private:
  static std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

  // Centre of a column. With a cell size of 2 and the start in column 5, column 8 lies at x 6.
  float cx(int c) const { return static_cast<float>(c - sc_) * k_; }
  // The sign is turned round because rows count downwards in the text while z grows upwards, away
  // from the camera. A row three below the start is at z -6 when cells are 2 wide.
  float cz(int r) const { return static_cast<float>(sr_ - r) * k_; }
  // Cell centres are half a cell inside the edges, so columns 5 to 7 of that example span x -1 to
  // 5 and wide() gives 6.
  float x0(const Rect& q) const { return cx(q.c0) - k_ / 2; }
  float x1(const Rect& q) const { return cx(q.c1) + k_ / 2; }
  float zTop(const Rect& q) const { return cz(q.r0) + k_ / 2; }
  float zBot(const Rect& q) const { return cz(q.r1) - k_ / 2; }
  float midX(const Rect& q) const { return (x0(q) + x1(q)) / 2; }
  float midZ(const Rect& q) const { return (zTop(q) + zBot(q)) / 2; }
  float wide(const Rect& q) const { return x1(q) - x0(q); }
  float deep(const Rect& q) const { return zTop(q) - zBot(q); }

  void findPieces() {
    // The bounds start outside the grid, so the first matching cell replaces both the minimum and
    // the maximum.
    int dc0 = s_.width(), dc1 = -1, lc0 = s_.width(), lc1 = -1, lr0 = s_.height(), lr1 = -1;
    float tx = 0, tz = 0;
    int tn = 0;
    for (int r = 0; r < s_.height(); ++r) {
      for (int c = 0; c < s_.width(); ++c) {
        const char ch = s_.at(c, r);
        if (ch == sym::Door) {
          dc0 = std::min(dc0, c);
          dc1 = std::max(dc1, c);
          doorRow_ = r;
        } else if (ch == sym::Teleport) {
          tx += cx(c);
          tz += cz(r);
          ++tn;
        } else if (ch == sym::Lane) {
          lc0 = std::min(lc0, c);
          lc1 = std::max(lc1, c);
          lr0 = std::min(lr0, r);
          lr1 = std::max(lr1, r);
          hasLane_ = true;
        }
      }
    }
    // The door is taken as one straight row: its columns are merged, but the row is that of the
    // last door cell seen.
    door_ = {dc0, doorRow_, dc1, doorRow_};
    // The average of the teleport cells puts the exit in the middle of the group: cells at x 0 and
    // 2 give x 1. At least one teleport cell is required, as tn is the divisor.
    tpX_ = tx / static_cast<float>(tn);
    tpZ_ = tz / static_cast<float>(tn);
    if (hasLane_) lane_ = {lc0, lr0, lc1, lr1};
    arena_ = {0, 0, s_.width() - 1, s_.height() - 1};
  }

  // Mini-map: picture units per world unit, and the offset that centres the arena (on the road
  // level: that puts the road where MoveRoad3 hangs its picture).
  void frame(LevelOutput& out) {
    const float span = std::max(wide(arena_), deep(arena_));
    // An arena 40 units across gives 196 / 40 = 4.9 picture units per world unit. One of 20 would
    // give 9.8 and is held at 7.
    scale_ = std::min(kScaleMax, floor1(kPictureMax / span));
    for (;;) {
      // The centre depends on the scale, so it is worked out again after each zoom step. On a road
      // level it is chosen so that centerX_ + scale_ * x of the lane's middle is about 0, and the
      // same sum for z is about -2.5.
      if (hasLane_) {
        centerX_ = round1(-scale_ * midX(lane_));
        centerY_ = round1(kRoadPictureY - scale_ * midZ(lane_));
      } else {
        centerX_ = round1(-scale_ * midX(arena_));
        centerY_ = round1(-scale_ * midZ(arena_));
      }
      float w = 0, h = 0;
      // pictureSize reads scale_, centerX_ and centerY_, which is why they are members that are
      // already set here.
      pictureSize(w, h);
      // An off-centre road can push the picture past the frame: zoom out a little.
      if (std::max(w, h) <= kPictureMax + 2 * kPictureMargin || scale_ <= 1) break;
      // Rounding after the subtraction keeps the scale on whole tenths, the precision that
      // worldScaleText prints. Repeated steps of 0.1f would otherwise drift.
      scale_ = round1(scale_ - 0.1f);
    }
    out.frame = {centerX_, centerY_, scale_};
  }

  // The transition camera looks straight down over the exit: as high as the fog allows (enough
  // to see the arena's width when it is narrow), above the teleport, kept inside the arena so the
  // view shows the layout rather than the void around it.
  void camera(LevelOutput& out) const {
    // Leaves out the border column on each side, since only the space between the outer walls has
    // to fit in view.
    const float innerW = wide(arena_) - 2 * k_;
    // An inner width of 8 gives 8 / 0.336, about 23.8. Widths below roughly 6.7 are raised to
    // height 20, and those above roughly 10.1 are held at 30.
    const float y = round1(std::clamp(innerW / (2 * kTanHalfH), kCamMin, kCamMax));
    const float halfW = y * kTanHalfH, halfD = y * kTanHalfV;
    float x = tpX_, z = tpZ_;
    // std::clamp needs its lower bound not to exceed the upper one. When the view is wider than
    // the arena the bounds would cross, so the camera goes to the middle instead. The same test
    // follows for z.
    if (x0(arena_) + halfW <= x1(arena_) - halfW) x = std::clamp(x, x0(arena_) + halfW, x1(arena_) - halfW);
    else x = midX(arena_);
    if (zBot(arena_) + halfD <= zTop(arena_) - halfD) z = std::clamp(z, zBot(arena_) + halfD, zTop(arena_) - halfD);
    else z = midZ(arena_);
    out.camX = round1(x);
    out.camY = y;
    out.camZ = round1(z);
  }

  // Floor: one "Floor" box per rectangle of ground (the collider), drawn as slabs in tile rows of
  // two shades (no overlay, so no pixel is drawn twice) with thin joints between the tiles of a row.
  // The slabs reach 3 units down, so a chasm shows cliffs.
  Json floors() const {
    Json group = Json::array();
    // Walls, door and props count as ground too, so the floor runs on beneath them and only chasm
    // and lane cells stay open.
    auto ground = [](char c) { return c != sym::Chasm && c != sym::Lane; };
    int n = 0, joints = 0;
    Json tiles = {{"name", "floorTiles"}, {"children", Json::array()}};
    for (const Rect& q : mergeRects(s_, ground)) {
      ++n;
      const std::string name = n == 1 ? std::string("floor") : "floor_" + std::to_string(n);
      // The centre lies half the depth below zero, so the walking surface is at y 0. The
      // children's positions are relative to this node.
      Json f = {{"name", name}, {"tag", "Floor"}, {"transform", transform(midX(q), -kFloorDepth / 2, midZ(q))}};
      f["components"] = Json::array({boxCollider(wide(q), kFloorDepth, deep(q))});
      f["children"] = Json::array();
      // Tile rows: edges at odd z, so the start (z 0) sits mid-tile.
      int row = 0;
      // The 0.01 slack ends the loop when float error leaves za a hair short of the top edge,
      // where a sliver of a slab would otherwise be added.
      for (float za = zBot(q); za < zTop(q) - 0.01f; ++row) {
        // For za -2 this is floor(-0.5) * 2 + 1 = -1, so a rectangle that starts inside a tile
        // gets a short first slab and then falls into step with the grid.
        const float edge = std::floor((za + 1) / kTile + 1e-4f) * kTile + 1;  // next odd z above za
        // If za is already on an edge apart from float error, the edge found may be za itself, and
        // the next one is taken so the loop keeps advancing. The last slab is cut off at the top
        // of the rectangle.
        const float zb = std::min(edge > za + 0.01f ? edge : edge + kTile, zTop(q));
        // The shade comes from the position in the world grid and not from row, so neighbouring
        // rectangles agree on it. Odd negative rows give a remainder of -1, hence the comparison
        // with 0: za -3 is row -1 and gets the tile shade, za -1 is row 0 and gets the plain one.
        const int tileRow = static_cast<int>(std::floor((za + 1) / kTile + 1e-4f));
        Json slab = {{"name", "row_" + std::to_string(row + 1)},
                     {"transform", transform(0, 0, (za + zb) / 2 - midZ(q))}};
        slab["components"] = Json::array({box(wide(q), kFloorDepth, zb - za, tileRow % 2 == 0 ? "Materials/map_floor" : "Materials/map_floor_tile")});
        f["children"].push_back(slab);
        za = zb;
      }
      if (bordersChasm(q)) {
        // Relative to the floor node at -0.3 the centre is -2.0, so the cliff runs from -0.6, the
        // underside of the slab, down to -4.0.
        Json cliff = {{"name", "cliff"}, {"transform", transform(0, -kFloorDepth / 2 - kCliffDepth / 2, 0)}};
        // Pulled in by 0.01 on each side, so the cliffs of two touching rectangles don't share a
        // face.
        cliff["components"] = Json::array({box(wide(q) - 0.02f, kCliffDepth, deep(q) - 0.02f, "Materials/map_wall", 1)});
        f["children"].push_back(cliff);
      }
      group.push_back(f);
      if (wide(q) < kTile || deep(q) < kTile) continue;  // a strip under a wall: no joints to see
      // Starts at the first odd x at or right of the left edge: for -4 that is ceil(-2.5) * 2 + 1
      // = -3.
      for (float x = std::ceil((x0(q) - 1) / kTile) * kTile + 1; x < x1(q) - 0.01f; x += kTile) {
        // A joint right on the left edge would mark the border of the rectangle and not a seam
        // between two of its tiles.
        if (x <= x0(q) + 0.05f) continue;
        // Raised 0.004 above the floor so the thin plane doesn't fight with the slab for the same
        // depth. Its group has no transform of its own, so these are world coordinates, unlike
        // those of the slabs.
        Json j = {{"name", "joint_" + std::to_string(++joints)}, {"transform", transform(x, 0.004f, midZ(q))}};
        j["components"] = Json::array({plane(0.08f, deep(q) - 0.04f, "Materials/map_floor_tile", 1)});
        tiles["children"].push_back(j);
      }
    }
    if (!tiles["children"].empty()) group.push_back(tiles);
    // Far below a chasm: a dark bottom that the fog turns to mist.
    int pits = 0;
    for (const Rect& q : mergeRects(s_, [](char c) { return c == sym::Chasm || c == sym::Lane; })) {
      // Reaching under the floors around it: the camera looks in at 45 degrees.
      Json pit = {{"name", "abyss_" + std::to_string(++pits)}, {"transform", transform(midX(q), kAbyssY, midZ(q))}};
      // Subtracting twice the negative kAbyssY adds 8 to the depth, 4 at each end. That is how far
      // a 45 degree line of sight travels while it drops the 4 units to the plane.
      pit["components"] = Json::array({plane(wide(q) + 2, deep(q) - 2 * kAbyssY, "Materials/map_abyss")});
      group.push_back(pit);
    }
    return group;
  }

  bool bordersChasm(const Rect& q) const {
    auto pit = [&](int c, int r) {
      // The bounds are tested first, because rectangles at the border ask about cells outside the
      // grid.
      return c >= 0 && r >= 0 && c < s_.width() && r < s_.height() && (s_.at(c, r) == sym::Chasm || s_.at(c, r) == sym::Lane);
    };
    // Looks along the four sides just outside the rectangle. A chasm that touches only at a corner
    // doesn't count.
    for (int c = q.c0; c <= q.c1; ++c)
      if (pit(c, q.r0 - 1) || pit(c, q.r1 + 1)) return true;
    for (int r = q.r0; r <= q.r1; ++r)
      if (pit(q.c0 - 1, r) || pit(q.c1 + 1, r)) return true;
    return false;
  }

  // The cave's outer rock, the door's row and the rock around the teleport stand tall; rock inside
  // the arena is lower, so the camera (45 degrees from behind) sees what waits behind it.
  bool tallRock(int c, int r) const {
    // Rows count from the far end, so the last test takes in the door's row and what lies beyond
    // it.
    return c == 0 || r == 0 || c == s_.width() - 1 || r == s_.height() - 1 || r <= doorRow_;
  }

  // The bottom row of the border, between the camera and the near end of the room.
  bool nearRock(int c, int r) const { return r == s_.height() - 1 && c > 0 && c < s_.width() - 1; }

  Json walls() const {
    Json group = Json::array();
    auto rock = [](char c) { return c == sym::Wall || c == sym::Torch; };
    int n = 0;
    enum class Kind { Tall, Low, Near };
    auto kindOf = [this](int c, int r) {
      // Has to be asked before tallRock, which also says yes to the bottom row. The two bottom
      // corners are not near rock and stay tall.
      if (nearRock(c, r)) return Kind::Near;
      return tallRock(c, r) ? Kind::Tall : Kind::Low;
    };
    // Each height gets its own cover of rectangles, so one box never mixes heights. The counter n
    // runs on through the three passes and keeps the names unique.
    for (Kind kind : {Kind::Tall, Kind::Low, Kind::Near}) {
      auto take = [&](int c, int r) { return rock(s_.at(c, r)) && kindOf(c, r) == kind; };
      const float h = kind == Kind::Tall ? kWallHeight : kind == Kind::Low ? kLowWallHeight : kNearWallHeight;
      // The near kerb blocks as high as the border does: only its look is low.
      const float blockH = kind == Kind::Near ? kWallHeight : h;
      for (const Rect& q : mergeRects(s_, take)) {
        Json w = {{"name", "wall_" + std::to_string(++n)}, {"tag", "Wall"},
                  {"transform", transform(midX(q), h / 2, midZ(q))}};
        // For the kerb the collider is lifted by (2.6 - 0.5) / 2 = 1.05 from the node at 0.25, so
        // it spans 0 to 2.6. For the other kinds the offset is 0 and no centre is written.
        w["components"] = Json::array(
            {box(wide(q), h, deep(q), "Materials/map_wall"), boxCollider(wide(q), blockH, deep(q), (blockH - h) / 2)});
        // Sunk 0.01 into the wall so no seam shows. On a tall wall the top is at 2.6 + 0.25 - 0.01
        // = 2.84, just above the raised door leaf, and the cap overhangs by 0.06 on each side.
        Json cap = {{"name", "cap"}, {"transform", transform(0, h / 2 + kCapHeight / 2 - 0.01f, 0)}};
        cap["components"] = Json::array({box(wide(q) + 0.12f, kCapHeight, deep(q) + 0.12f, "Materials/map_wall_cap")});
        w["children"] = Json::array({cap});
        group.push_back(w);
      }
    }
    return group;
  }

  Json door() const {
    const float w = wide(door_), x = midX(door_), z = midZ(door_);
    Json d = {{"name", "door"}, {"transform", transform(x, 0, z)},
              {"components", Json::array({{{"type", "Animator"}, {"controller", "Anims/Map/door"}}})}};
    // A node of its own, so the leaf can move while the frame stays put. With its centre at 1.3 it
    // stands on the floor.
    Json leaf = {{"name", "leaf"}, {"tag", "Wall"}, {"transform", transform(0, 1.3f, 0)}};
    leaf["components"] = Json::array({box(w, 2.6f, 0.4f, "Materials/map_door"), boxCollider(w, 2.6f, 0.4f)});
    // The leaf is 0.4 thick, so its near face is at -0.2. The band reaches from -0.19 to -0.23 and
    // stands out 0.03 on the camera side.
    Json band = {{"name", "band"}, {"transform", transform(0, 0.6f, -0.21f)}};
    band["components"] = Json::array({box(w - 0.2f, 0.16f, 0.04f, "Materials/map_door", 2)});
    leaf["children"] = Json::array({band});
    d["children"] = Json::array({leaf});
    // The frame: two posts and a lintel that hides the leaf's top while it slides.
    Json postL = {{"name", "postL"}, {"transform", transform(-w / 2 - 0.2f, 1.45f, 0)}};
    postL["components"] = Json::array({box(0.4f, 2.9f, k_ + 0.3f, "Materials/map_door", 1)});
    Json postR = {{"name", "postR"}, {"transform", transform(w / 2 + 0.2f, 1.45f, 0)}};
    postR["components"] = Json::array({box(0.4f, 2.9f, k_ + 0.3f, "Materials/map_door", 1)});
    // Spans 2.6 to 2.9, from the top of the closed leaf to the top of the posts, and its extra 0.8
    // of width covers both posts.
    Json lintel = {{"name", "lintel"}, {"transform", transform(0, 2.75f, 0)}};
    lintel["components"] = Json::array({box(w + 0.8f, 0.3f, k_ + 0.3f, "Materials/map_door", 1)});
    d["children"].push_back(postL);
    d["children"].push_back(postR);
    d["children"].push_back(lintel);
    return d;
  }

  // The road lies across the chasm (yaw 270) until the plate turns it by 90 degrees to 0.
  Json road() const {
    // The name is referred to as "map/road" by the driving plate in traps(), so the two must
    // change together. The same goes for "gate" below.
    Json r = {{"template", "Prefabs/Traps/TurnRoad"}, {"name", "road"}, {"transform", transform(midX(lane_), 0, midZ(lane_), 270)}};
    return r;
  }

  // The gate at the near end of the lane: shut, it keeps everyone out of the gap; MoveRoad3 opens
  // it once the road is in place.
  Json gate() const {
    const float w = wide(lane_);
    Json g = {{"name", "gate"}, {"transform", transform(midX(lane_), 0, zBot(lane_))},
              {"components", Json::array({{{"type", "Animator"}, {"controller", "Anims/Traps/Door"}}})}};
    g["children"] = Json::array();
    for (int side = -1; side <= 1; side += 2) {
      Json post = {{"name", side < 0 ? "postL" : "postR"}, {"transform", transform(side * (w / 2 + 0.2f), 1.2f, 0)}};
      post["components"] = Json::array({box(0.4f, 2.4f, 0.4f, "Materials/trap_stone", 2)});
      g["children"].push_back(post);
    }
    for (int side = -1; side <= 1; side += 2) {
      // The leaf node sits on the outer edge and works as the hinge, while the panel is shifted
      // back by a quarter of the width. For w 4 the left hinge is at -2 and its panel covers -2 to
      // 0, meeting the right one in the middle.
      Json leaf = {{"name", side < 0 ? "leafL" : "leafR"}, {"transform", transform(side * w / 2, 0, 0)}};
      Json panel = {{"name", "panel"}, {"tag", "Wall"}, {"transform", transform(-side * w / 4, 1.0f, 0)}};
      panel["components"] = Json::array({box(w / 2, 2.0f, 0.15f, "Materials/trap_stone", 1), boxCollider(w / 2, 2.0f, 0.15f)});
      leaf["children"] = Json::array({panel});
      g["children"].push_back(leaf);
    }
    return g;
  }

  // Invisible rims of the chasm: nobody walks into the void (only the lane is open, behind the gate).
  Json edges() const {
    Json group = {{"name", "edges"}, {"children", Json::array()}};
    int n = 0;
    // Lane cells are left out here, so the way over the road stays free of these boxes. Without a
    // mesh nothing is drawn.
    for (const Rect& q : mergeRects(s_, [](char c) { return c == sym::Chasm; })) {
      Json e = {{"name", "edge_" + std::to_string(++n)}, {"transform", transform(midX(q), kWallHeight / 2, midZ(q))}};
      e["components"] = Json::array({boxCollider(wide(q), kWallHeight, deep(q))});
      group["children"].push_back(e);
    }
    return group;
  }

  // Torch on the wall face that looks onto floor, the camera side first.
  bool torchFace(int c, int r, float& x, float& z, float& yaw) const {
    struct Dir {
      int dc, dr;
      float yaw;
    };
    // Column step, row step and the yaw that turns the torch away from the wall. The first free
    // side wins, and a row step of +1 means towards the camera.
    const Dir dirs[4] = {{0, 1, 180}, {1, 0, 90}, {-1, 0, 270}, {0, -1, 0}};
    for (const Dir& d : dirs) {
      const int nc = c + d.dc, nr = r + d.dr;
      if (nc < 0 || nr < 0 || nc >= s_.width() || nr >= s_.height()) continue;
      const char ch = s_.at(nc, nr);
      // A face that looks onto rock, a chasm, the door or the lane isn't used.
      if (isSolidSymbol(ch) || ch == sym::Chasm || ch == sym::Door || ch == sym::Lane) continue;
      x = cx(c) + static_cast<float>(d.dc) * k_ / 2;
      // The minus sign matches cz: a step down the rows is a step to smaller z. The outputs are
      // written only when a face is found.
      z = cz(r) - static_cast<float>(d.dr) * k_ / 2;
      yaw = d.yaw;
      return true;
    }
    return false;
  }

  Json props() const {
    Json group = {{"name", "props"}, {"children", Json::array()}};
    int pillars = 0, crates = 0, torches = 0, crystals = 0;
    for (int r = 0; r < s_.height(); ++r) {
      for (int c = 0; c < s_.width(); ++c) {
        const char ch = s_.at(c, r);
        const unsigned h = cellHash(c, r, s_.level);
        if (ch == sym::Pillar) {
          // Turned by quarter turns only, so the square collider stays in line with the grid.
          Json p = {{"name", "pillar_" + std::to_string(++pillars)}, {"tag", "Wall"}, {"model", "Models/Map/pillar"},
                    {"transform", transform(cx(c), 0, cz(r), static_cast<float>(h % 4) * 90)}};
          p["components"] = Json::array({boxCollider(0.9f * k_, kWallHeight, 0.9f * k_, kWallHeight / 2)});
          group["children"].push_back(p);
        } else if (ch == sym::Crate) {
          // Gives -8 to 8 degrees: a hash of 20 leaves 3 and becomes -5. The cast to int comes
          // before the subtraction, as an unsigned value would wrap round below zero.
          const float yaw = static_cast<float>(static_cast<int>(h % 17) - 8);
          Json p = {{"name", "crate_" + std::to_string(++crates)}, {"tag", "Wall"}, {"model", "Models/Map/crate"},
                    {"transform", transform(cx(c), 0, cz(r), yaw)}};
          p["components"] = Json::array({boxCollider(0.9f, 0.9f, 0.9f, 0.45f)});
          group["children"].push_back(p);
        } else if (ch == sym::Torch) {
          float x = 0, z = 0, yaw = 0;
          // Skipped before the counter goes up, so torch numbers have no gaps.
          if (!torchFace(c, r, x, z, yaw)) continue;  // a torch buried in rock shows nothing
          // On low rock the torch hangs at 1.1, which keeps it below the 1.5 top of that wall.
          Json p = {{"name", "torch_" + std::to_string(++torches)}, {"model", "Models/Map/torch"},
                    {"transform", transform(x, tallRock(c, r) ? 1.6f : kLowWallHeight - 0.4f, z, yaw)}};
          Json flame = {{"name", "flame"}, {"transform", transform(0, 0.28f, 0.3f)}};
          flame["components"] = Json::array({Json{
              {"type", "ParticleSystem"}, {"rateOverTime", 9}, {"startLifetime", vec2(0.35f, 0.6f)},
              {"startSpeed", vec2(0.3f, 0.7f)}, {"startSize", vec2(0.18f, 0.3f)}, {"startColor", "#FFD35A"},
              {"startColor2", "#FF7A1A"}, {"endColor", "#FF3A1A00"}, {"endSize", 0.4}, {"shape", "cone"},
              {"coneAngle", 12}, {"maxParticles", 8}}});
          p["children"] = Json::array({flame});
          group["children"].push_back(p);
        } else if (ch == sym::Crystal) {
          // Gets neither a collider nor the Wall tag, unlike pillars and crates.
          Json p = {{"name", "crystals_" + std::to_string(++crystals)}, {"model", "Models/Map/crystals"},
                    {"transform", transform(cx(c), 0, cz(r), static_cast<float>(h % 360))}};
          group["children"].push_back(p);
        }
      }
    }
    return group;
  }

  // Cells of the legend, nearest to the start first (bottom row up, left to right).
  template <class Fn>
  void eachPlacement(Fn fn) const {
    // This order fixes the numbers in the names of traps and enemies, so changing it renames nodes
    // in the prefabs.
    for (int r = s_.height() - 1; r >= 0; --r)
      for (int c = 0; c < s_.width(); ++c)
        if (auto it = s_.legend.find(s_.at(c, r)); it != s_.legend.end()) fn(c, r, it->second);
  }

  Json traps() const {
    Json group = {{"name", "traps"}, {"children", Json::array()}};
    std::map<std::string, int> count;
    eachPlacement([&](int c, int r, const Placement& p) {
      if (p.kind != PlacementKind::Trap && p.kind != PlacementKind::Pickup && p.kind != PlacementKind::Plate) return;
      // The one driving plate is plain "MoveRoad3", so scripts and bots find it by name.
      const bool driver = p.kind == PlacementKind::Plate && p.drives;
      // Traps are numbered per template, giving DiCi_1, DiCi_2, JianSu_1. The counter is touched
      // only when the suffix is used, so the driving plate takes no number.
      Json t = {{"template", "Prefabs/Traps/" + p.templateName},
                {"name", driver ? p.templateName : p.templateName + "_" + std::to_string(++count[p.templateName])},
                {"transform", transform(cx(c), 0, cz(r), p.hasYaw ? p.yaw : 0)}};
      Json fields = Json::object();
      // Values equal to 0, 3 and 3 are left out. A trap that keeps all of them carries no override
      // at all.
      if (p.templateName == "DiCi") {
        if (p.wait != 0) fields["startWaitTime"] = r3(p.wait);
        if (p.upTime != 3) fields["enableTime"] = r3(p.upTime);
        if (p.downTime != 3) fields["disEnableTime"] = r3(p.downTime);
      }
      // These refs point at nodes that build() adds only for a level with lane cells, so a driving
      // plate needs a lane in the same level.
      if (p.kind == PlacementKind::Plate && p.drives) {
        fields["isTrue"] = true;
        fields["contralObj"] = {{"ref", "map/road"}};
        fields["door"] = {{"ref", "map/gate"}, {"component", "Animator"}};
      }
      // Comes out as [{"components": {"DiCi": {"startWaitTime": 1}}}] for a DiCi with a wait of 1.
      // The component key is the template's own name.
      if (!fields.empty()) t["overrides"] = Json::array({{{"components", {{p.templateName, fields}}}}});
      group["children"].push_back(t);
    });
    return group;
  }

  Json enemies() const {
    Json group = {{"name", "enemys"}, {"children", Json::array()}};
    int n = 0;
    eachPlacement([&](int c, int r, const Placement& p) {
      if (p.kind != PlacementKind::Enemy && p.kind != PlacementKind::Boss) return;
      // One counter serves all templates here, so two different enemies become A_1 and B_2, unlike
      // the traps.
      Json e = {{"template", "Prefabs/Enemys/" + p.templateName}, {"name", p.templateName + "_" + std::to_string(++n)},
                {"transform", transform(cx(c), 0, cz(r), p.yaw)}};
      // The three patrol fields are written together or not at all.
      if (p.patrol != "None") {
        Json f = {{"xunLuoType", xunLuoValue(p.patrol)}, {"xunluoJuLi", r3(p.patrolDist)},
                  {"xunluoTime", r3(p.patrolTime)}};
        e["overrides"] = Json::array({{{"components", {{"EnemyScript", f}}}}});
      }
      group["children"].push_back(e);
    });
    return group;
  }

  Json teleport() const {
    Json tp = {{"name", "TP"}, {"tag", "TP"}, {"transform", transform(tpX_, 0, tpZ_)}};
    // The centre at half the height puts the box on the floor, from y 0 to 3.
    tp["components"] = Json::array({{{"type", "BoxCollider"}, {"size", vec(3, 3, 1)}, {"center", vec(0, 1.5f, 0)}},
                                    {{"type", "TPScript"}}});
    Json pad = {{"name", "pad"}, {"transform", transform(0, 0.05f, 0)},
                {"components", Json::array({{{"type", "MeshRenderer"},
                                             {"mesh", {{"primitive", "cylinder"}, {"radius", 1.3}, {"height", 0.1}, {"segments", 24}}},
                                             {"material", "Materials/map_tp"}}})}};
    // Written out by hand because transform() can turn a node only about y, and the ring is tilted
    // about x.
    Json ring = {{"name", "ring"}, {"transform", {{"position", vec(0, 1.3f, 0)}, {"rotation", vec(90, 0, 0)}}},
                 {"components", Json::array({{{"type", "MeshRenderer"},
                                              {"mesh", {{"primitive", "torus"}, {"radius", 1.1}, {"tube", 0.12}, {"segments", 24}}},
                                              {"material", "Materials/map_tp"}}})}};
    Json glow = {{"name", "glow"}, {"transform", transform(0, 0.2f, 0)},
                 {"components", Json::array({{{"type", "ParticleSystem"}, {"rateOverTime", 10}, {"startLifetime", vec2(0.8f, 1.4f)},
                                              {"startSpeed", vec2(0.6f, 1.2f)}, {"startSize", vec2(0.12f, 0.26f)},
                                              {"startColor", "#B8F0FF"}, {"startColor2", "#5BD1FF"}, {"shape", "circle"},
                                              {"shapeRadius", 1.0}, {"sprite", "star"}, {"maxParticles", 16}}})}};
    tp["children"] = Json::array({pad, ring, glow});
    return tp;
  }

  // ---- mini-map picture --------------------------------------------------------------------------

  // The picture's size: the arena around the picture centre (where local (0, 0) is), with a margin.
  void pictureSize(float& w, float& h) const {
    const float ox = -centerX_ / scale_, oz = -centerY_ / scale_;  // world point at the picture centre
    // The picture is symmetric about its centre, so the farther arena edge sets the size. For x
    // from -10 to 14 at scale 7, centre 2 gives 2 * (12 * 7 + 4) = 176, while a centre at 0 needs
    // 2 * (14 * 7 + 4) = 204.
    const float hx = std::max(ox - x0(arena_), x1(arena_) - ox) * scale_ + kPictureMargin;
    const float hz = std::max(oz - zBot(arena_), zTop(arena_) - oz) * scale_ + kPictureMargin;
    // The 0.01 keeps float error just above a whole number from adding a pixel.
    w = std::ceil(2 * hx - 0.01f);
    h = std::ceil(2 * hz - 0.01f);
  }

  void sprites(LevelOutput& out) const {
    float w = 0, h = 0;
    pictureSize(w, h);
    // World x to picture pixels. With width 176, centerX_ -14 and scale 7, x -10 lands on 88 - 14
    // - 70 = 4, which is the margin.
    auto px = [&](float x) { return w / 2 + centerX_ + scale_ * x; };
    // Pixel rows count downwards while z grows upwards, hence the subtraction.
    auto py = [&](float z) { return h / 2 - (centerY_ + scale_ * z); };
    // Expects za below zb. Because of that flip, the larger z gives the top edge of the rectangle.
    auto rectOf = [&](float xa, float za, float xb, float zb) {
      return Json::array({round1v(px(xa)), round1v(py(zb)), round1v((xb - xa) * scale_), round1v((zb - za) * scale_)});
    };
    Json shapes = Json::array();
    auto ground = [](char c) { return c != sym::Chasm && c != sym::Lane; };
    for (const Rect& q : mergeRects(s_, ground))
      shapes.push_back({{"type", "rect"}, {"rect", rectOf(x0(q), zBot(q), x1(q), zTop(q))}, {"fill", "#3C4C74D8"}});
    // Pillars and crates are drawn as rock on the map, though in the scene they are props and not
    // walls.
    auto rock = [](char c) { return c == sym::Wall || c == sym::Torch || c == sym::Pillar || c == sym::Crate; };
    for (const Rect& q : mergeRects(s_, rock))
      shapes.push_back({{"type", "rect"}, {"rect", rectOf(x0(q), zBot(q), x1(q), zTop(q))}, {"fill", "#C8D2E6"}});
    eachPlacement([&](int c, int r, const Placement& p) {
      if (p.templateName == "DiCi")
        shapes.push_back({{"type", "rect"}, {"rect", rectOf(cx(c) - 1, cz(r) - 1, cx(c) + 1, cz(r) + 1)}, {"fill", "#E0603C90"}});
      else if (p.templateName == "JianSu")
        shapes.push_back({{"type", "circle"}, {"center", Json::array({round1v(px(cx(c))), round1v(py(cz(r)))})},
                          {"radius", round1v(1.5f * scale_)}, {"fill", "#5FD08A70"}});
    });
    // Takes 0.3 of a cell off both sides, so the door shows as a bar 0.4 of a cell deep.
    shapes.push_back({{"type", "rect"}, {"rect", rectOf(x0(door_), zBot(door_) + k_ * 0.3f, x1(door_), zTop(door_) - k_ * 0.3f)},
                      {"fill", "#FFC81E"}});
    // At scales below 4 the radius stays at 4 pixels, so the exit can still be seen on a large
    // arena.
    shapes.push_back({{"type", "circle"}, {"center", Json::array({round1v(px(tpX_)), round1v(py(tpZ_))})},
                      {"radius", round1v(std::max(4.0f, 1.0f * scale_))}, {"fill", "#B6FFFF"}, {"outline", 2}});
    // Theme 1, level 3 gives "map1_3", and its road picture below is "map1_3_1". spliceAtlas looks
    // sprites up by these names.
    const std::string name = "map" + std::to_string(s_.theme) + "_" + std::to_string(s_.level);
    out.sprites.push_back({name, Json{{"size", Json::array({static_cast<int>(w), static_cast<int>(h)})}, {"shapes", shapes}}});
    if (hasLane_) {
      // MoveRoad3's picture of the road, drawn upright (yaw 0) and turned with it; it is tinted.
      const float rw = std::round(kRoadWidth * scale_), rl = std::round(kRoadLength * scale_);
      // The rectangle leaves a one pixel rim: at scale 7 the picture is 17 by 56 and the rectangle
      // 15 by 54.
      Json road = {{"size", Json::array({static_cast<int>(rw), static_cast<int>(rl)})},
                   {"shapes", Json::array({{{"type", "rect"}, {"rect", Json::array({1, 1, rw - 2, rl - 2})}, {"radius", 3},
                                            {"fill", "#FFFFFF"}}})}};
      out.sprites.push_back({name + "_1", road});
    }
  }

  static double round1v(float v) {
    const double r = std::round(static_cast<double>(v) * 10.0) / 10.0;
    return r == 0 ? 0.0 : r;
  }

  const LevelSource& s_;
  float k_;
  int sc_ = 0, sr_ = 0, doorRow_ = 0;
  Rect door_{}, lane_{}, arena_{};
  bool hasLane_ = false;
  float tpX_ = 0, tpZ_ = 0;
  float scale_ = 1, centerX_ = 0, centerY_ = 0;
};

std::string readFile(const fs::path& p) {
  // Binary mode leaves line ends as they are, so the text can be compared byte for byte with
  // freshly made output.
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeIfChanged(const fs::path& p, const std::string& text) {
  std::error_code ec;
  if (fs::exists(p, ec)) {
    std::ifstream in(p, std::ios::binary);
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An identical file isn't opened for writing, so its time stamp stays as it was.
    if (old == text) return false;
  }
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + p.string());
  return true;
}

// Position just after the JSON value that starts at `at` (an object or array), strings skipped.
size_t endOfValue(const std::string& t, size_t at) {
  // `at` must be on the opening bracket. For {"a": "}"} the brace inside the string is passed over
  // and the result is 10, one past the last character.
  int depth = 0;
  bool inString = false;
  for (size_t i = at; i < t.size(); ++i) {
    const char c = t[i];
    if (inString) {
      // Skips the escaped character, so \" doesn't end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') ++depth;
    else if (c == '}' || c == ']') {
      if (--depth == 0) return i + 1;
    }
  }
  throw std::runtime_error("atlas: unbalanced braces");
}

std::string spriteText(const std::string& name, const Json& sprite) {
  // Puts each shape on a line of its own, so a changed shape shows up as one changed line. The
  // name goes in without escaping, so it must not hold quotes or backslashes.
  std::string s = "\"" + name + "\": {\"size\": " + compactJson(sprite["size"]) + ", \"shapes\": [";
  const Json& shapes = sprite["shapes"];
  for (size_t i = 0; i < shapes.size(); ++i) s += std::string(i ? "," : "") + "\n      " + compactJson(shapes[i]);
  return s + "]}";
}

}  // namespace

std::string shortNumber(float v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
  std::string s = buf;
  // Zeros are dropped only after a decimal point, so 12.50 becomes 12.5 but a plain 100 keeps its
  // zeros.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // -0.04 with one decimal prints as -0.0 and is trimmed to -0 before it gets here.
  if (s == "-0") s = "0";
  return s;
}

std::string LevelOutput::centerPosText() const { return shortNumber(frame.centerX, 1) + "," + shortNumber(frame.centerY, 1); }
std::string LevelOutput::worldScaleText() const {
  char buf[32];
  // Keeps its decimal, so a scale of 7 reads 7.0, whereas the centre and camera texts drop it.
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(frame.worldScale));
  return buf;
}
std::string LevelOutput::camText() const {
  return shortNumber(camX, 1) + "," + shortNumber(camY, 1) + "," + shortNumber(camZ, 1);
}

LevelOutput buildLevel(const LevelSource& src) { return Builder(src).build(); }

std::string spliceAtlas(const std::string& atlasText, const std::vector<std::pair<std::string, Json>>& sprites) {
  auto parsed = fh::parseOrderedJson(atlasText);
  if (!parsed) throw std::runtime_error("atlas is not JSON: " + parsed.message);
  // Kept untouched as the reference for the check at the end. The edits themselves are made in the
  // text, so the layout of the other entries survives.
  const Json before = std::move(parsed.value);
  if (!before.contains("sprites") || !before["sprites"].is_object()) throw std::runtime_error("atlas has no \"sprites\" object");
  std::string text = atlasText;
  size_t lastEnd = std::string::npos;  // end of the previous sprite of this list in the text
  for (const auto& [name, sprite] : sprites) {
    // The closing quote and colon belong to the key, so "map1_1" doesn't match "map1_10".
    const std::string key = "\"" + name + "\":";
    const size_t at = text.find(key);
    const std::string entry = spriteText(name, sprite);
    if (at != std::string::npos) {
      const size_t open = text.find('{', at + key.size());
      const size_t end = endOfValue(text, open);
      text.replace(at, end - at, entry);
      // Set again after each edit, since a replacement can change the length of the text. The next
      // new sprite goes in at this point, beside its sibling.
      lastEnd = at + entry.size();
    } else {
      if (lastEnd == std::string::npos) {
        // The first one of the list: before the end of "sprites".
        const size_t sp = text.find("\"sprites\"");
        const size_t open = text.find('{', sp);
        // One step back from the end, so it is the closing brace of "sprites" itself.
        const size_t close = endOfValue(text, open) - 1;
        // Steps back over blanks to the end of the last entry, so the comma joins that entry and
        // the brace keeps its own line. The leading comma relies on "sprites" already holding an
        // entry.
        size_t back = close;
        while (back > open && (text[back - 1] == ' ' || text[back - 1] == '\n')) --back;
        const std::string ins = ",\n    " + entry;
        text.insert(back, ins);
        lastEnd = back + ins.size();
      } else {
        const std::string ins = ",\n    " + entry;
        text.insert(lastEnd, ins);
        lastEnd += ins.size();
      }
    }
  }
  // Everything else must be as it was.
  auto reparsed = fh::parseOrderedJson(text);
  if (!reparsed) throw std::runtime_error("atlas: the spliced text is not JSON: " + reparsed.message);
  const Json after = std::move(reparsed.value);
  // The expected result is the old atlas with just the listed sprites put in place. An edit that
  // hit any other value makes the two differ.
  Json expect = before;
  for (const auto& [name, sprite] : sprites) expect["sprites"][name] = sprite;
  // Compared without member order: new sprites go next to their siblings, not at the end.
  const nlohmann::json a = nlohmann::json::parse(after.dump()), b = nlohmann::json::parse(expect.dump());
  // The plain json type keeps its members sorted, which is what makes this comparison blind to
  // order.
  if (a != b) {
    std::string detail;
    // Names the sprites that are missing or differ, and the next loop adds a plus sign for
    // unexpected ones. The list is empty when the difference lies outside "sprites". contains() is
    // asked first because a const lookup needs the key to exist.
    for (auto it = b["sprites"].begin(); it != b["sprites"].end(); ++it)
      if (!a["sprites"].contains(it.key()) || a["sprites"][it.key()] != it.value()) detail += " " + it.key();
    for (auto it = a["sprites"].begin(); it != a["sprites"].end(); ++it)
      if (!b["sprites"].contains(it.key())) detail += " +" + it.key();
    throw std::runtime_error("atlas: splicing the map sprites changed something else:" + detail);
  }
  return text;
}

RunResult run(const std::string& resourcesRoot, bool write) {
  RunResult result;
  const fs::path root(resourcesRoot);
  const fs::path sources = root / "maps";
  std::vector<fs::path> files;
  for (const auto& theme : fs::directory_iterator(sources)) {
    // rfind with position 0 can match only at the start, so it works as a test for a prefix.
    if (!theme.is_directory() || theme.path().filename().string().rfind("map", 0) != 0) continue;
    for (const auto& f : fs::directory_iterator(theme.path()))
      if (f.path().extension() == ".txt" && f.path().filename().string().rfind("level", 0) == 0) files.push_back(f.path());
  }
  // Directory iteration has no set order. Sorting makes it repeatable which of two files for the
  // same level is reported as the duplicate.
  std::sort(files.begin(), files.end());
  std::map<std::pair<int, int>, std::string> seen;
  for (const fs::path& f : files) {
    const std::string rel = fs::relative(f, root.parent_path()).generic_string();
    LevelSource src = parseLevel(rel, readFile(f), resourcesRoot);
    const std::string themeDir = f.parent_path().filename().string();
    // Theme and level come from the file's contents, so the folder has to be checked against them.
    if (themeDir != "map" + std::to_string(src.theme))
      throw MapError(rel, 1, 1, "a level of theme " + std::to_string(src.theme) + " in folder " + themeDir);
    if (auto it = seen.find({src.theme, src.level}); it != seen.end())
      throw MapError(rel, 1, 1, "level " + std::to_string(src.level) + " is also made by " + it->second);
    seen[{src.theme, src.level}] = rel;
    result.levels.push_back(buildLevel(src));
  }
  // Sorted by number this time, as paths sort as text and put level10 before level2. The sprites
  // are spliced in this order.
  std::sort(result.levels.begin(), result.levels.end(),
            [](const LevelOutput& a, const LevelOutput& b) { return std::tie(a.theme, a.level) < std::tie(b.theme, b.level); });

  for (const LevelOutput& l : result.levels) {
    const fs::path p = root / l.prefabPath;
    std::error_code ec;
    // Asked in this order because readFile throws on a file that isn't there. A missing prefab
    // counts as different: it is created in write mode and reported otherwise.
    const bool same = fs::exists(p, ec) && readFile(p) == l.prefabText;
    if (same) continue;
    if (write) writeIfChanged(p, l.prefabText);
    else result.mismatches.push_back({l.prefabPath, "differs from what the level source makes"});
  }

  std::vector<std::pair<std::string, Json>> sprites;
  for (const LevelOutput& l : result.levels)
    for (const auto& s : l.sprites) sprites.push_back(s);
  const fs::path atlas = root / "Atlas/map.json";
  const std::string atlasText = readFile(atlas);
  // Runs in both modes, so an atlas that can't be spliced throws even when nothing is to be
  // written.
  const std::string spliced = spliceAtlas(atlasText, sprites);
  if (spliced != atlasText) {
    if (write) writeIfChanged(atlas, spliced);
    else result.mismatches.push_back({"Atlas/map.json", "mini-map sprites differ from what the level sources make"});
  }

  // The map-level table is tuned by hand as well, so it is only compared, never written.
  const fs::path table = root / "datas/mapLevel.json";
  auto parsedRows = fh::parseOrderedJson(readFile(table));
  if (!parsedRows) throw std::runtime_error("datas/mapLevel.json: " + parsedRows.message);
  const Json rows = std::move(parsedRows.value);
  for (const LevelOutput& l : result.levels) {
    // Points into rows, which outlives the loop. The first row with this theme and level is used.
    const Json* row = nullptr;
    for (const Json& r : rows)
      if (r.value("theme", 0) == l.theme && r.value("level", 0) == l.level) {
        row = &r;
        break;
      }
    const std::string where = "datas/mapLevel theme " + std::to_string(l.theme) + " level " + std::to_string(l.level);
    if (!row) {
      result.mismatches.push_back({"datas/mapLevel.json", where + ": no row"});
      continue;
    }
    auto coords = [](const std::string& text) {
      std::vector<float> v;
      size_t i = 0;
      // The comparison includes the end of the text, so "1,2," yields a third, empty part and an
      // empty text yields one. The lengths or values then fail to match.
      while (i <= text.size()) {
        size_t j = text.find(',', i);
        if (j == std::string::npos) j = text.size();
        try {
          v.push_back(std::stof(text.substr(i, j - i)));
        } catch (const std::exception&) {
          // Text that isn't a number becomes NAN, which near() rejects.
          v.push_back(NAN);
        }
        i = j + 1;
      }
      return v;
    };
    auto near = [](const std::vector<float>& a, const std::vector<float>& b) {
      if (a.size() != b.size()) return false;
      // Written as a negated "less than" because comparisons with NAN are false, so NAN counts as
      // a mismatch. The 0.051 allows half a step of 0.1 plus float error: 12.35 passes for 12.4,
      // but 12.3 doesn't.
      for (size_t i = 0; i < a.size(); ++i)
        if (!(std::abs(a[i] - b[i]) < 0.051f)) return false;
      return true;
    };
    const std::string cp = row->value("centerPos", std::string()), cam = row->value("camareHighPoint", std::string());
    // A missing or non-numeric scale becomes NAN and is reported by the same kind of negated test
    // below.
    const float ws = row->contains("worldScale") && (*row)["worldScale"].is_number() ? (*row)["worldScale"].get<float>() : NAN;
    if (!near(coords(cp), {l.frame.centerX, l.frame.centerY}))
      result.mismatches.push_back({"datas/mapLevel.json", where + ": centerPos is \"" + cp + "\", the layout gives \"" + l.centerPosText() + "\""});
    if (!(std::abs(ws - l.frame.worldScale) < 0.051f))
      result.mismatches.push_back({"datas/mapLevel.json", where + ": worldScale is " + shortNumber(ws, 3) + ", the layout gives " + l.worldScaleText()});
    if (!near(coords(cam), {l.camX, l.camY, l.camZ}))
      result.mismatches.push_back({"datas/mapLevel.json", where + ": camareHighPoint is \"" + cam + "\", the layout gives \"" + l.camText() + "\""});
  }
  return result;
}

}  // namespace fh::mapbuild
