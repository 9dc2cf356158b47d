#pragma once
// The bot's picture of a map: a grid of cells on the floor plane (x, z), each walkable or not,
// read from the physics world, with A* paths between cells. A cell is walkable when there is floor
// under it and a body of the given radius standing there touches no solid collider but the
// teleport's (a closed door's leaf is one: the grid is rebuilt once it opened).
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace fh {
class GameObject;
}

namespace fh::app {

class NavGrid {
public:
  static constexpr float kCell = 0.5f;

  // Covers the floors found under mapRoot (colliders tagged "Floor") with a margin; a body of
  // radius `clearance` must fit in a walkable cell. False when the map has no floor.
  bool build(GameObject& mapRoot, float clearance);
  // The same over an explicit area (x0..x1, z0..z1), floor read from the physics world.
  void buildArea(float x0, float z0, float x1, float z1, float clearance);

  bool empty() const { return width_ == 0 || depth_ == 0; }
  int width() const { return width_; }
  int depth() const { return depth_; }
  bool walkable(Vec3 p) const;
  bool walkableCell(int cx, int cz) const;
  // Extra cost of entering the cells within `radius` of p (hazards), until clearCosts.
  void addCost(Vec3 p, float radius, float cost);
  void clearCosts();

  // Waypoints (cell centres at y 0) from `from` to `to`, smoothed so that consecutive points see
  // each other across walkable cells; the last one is `to` itself when its cell is walkable.
  // None when no walkable cell near `to` can be reached.
  std::optional<std::vector<Vec3>> findPath(Vec3 from, Vec3 to) const;
  // Every cell on the straight segment is walkable.
  bool clearLine(Vec3 a, Vec3 b) const;
  // The walkable cell centre nearest to p within `rings` cells; none when there is none.
  std::optional<Vec3> nearestWalkable(Vec3 p, int rings) const;

private:
  float x0_ = 0, z0_ = 0;
  int width_ = 0, depth_ = 0;
  std::vector<uint8_t> open_;
  std::vector<float> cost_;
  // Which walled-off region each walkable cell lies in (-1 blocked): no search between two.
  std::vector<int> region_;
  // The search's bookkeeping, kept between searches (several a second).
  mutable std::vector<float> dist_;
  mutable std::vector<int> prev_;
  mutable std::vector<uint8_t> closed_;
  mutable std::vector<std::pair<float, int>> frontier_;  // a heap: least f first

  bool toCell(Vec3 p, int& cx, int& cz) const;
  // A step of the search from a cell to a neighbour (dx, dz in -1..1) stays on walkable cells.
  bool canStep(int cx, int cz, int dx, int dz) const;
  void labelRegions();
  Vec3 centre(int cx, int cz) const { return {x0_ + (static_cast<float>(cx) + 0.5f) * kCell, 0, z0_ + (static_cast<float>(cz) + 0.5f) * kCell}; }
  int index(int cx, int cz) const { return cz * width_ + cx; }
};

}  // namespace fh::app
