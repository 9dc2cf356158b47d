#include "app/autoplay/NavGrid.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace fh::app {

namespace {

// Height of the body's middle above the floor, where walls are looked for.
constexpr float kBodyHeight = 1.0f;

// Anything solid at body height stops the hero, tagged "Wall" or not (a pit's edge); characters
// move, and the teleport is where the hero wants to go.
bool isObstacle(Collider* c) {
  return c && !c->isTrigger && !componentAs<CharacterController>(c) && !c->gameObject().compareTag("TP");
}

// The cell number of an offset from the grid's corner; false far outside any grid, and for an
// infinite or NaN offset (whose conversion to int would be undefined).
bool cellNumber(float offset, int& out) {
  const float c = std::floor(offset / NavGrid::kCell);
  if (!(c > -1e6f && c < 1e6f)) return false;
  out = static_cast<int>(c);
  return true;
}

bool floorUnder(Physics& physics, float x, float z) {
  RaycastHit hit;
  if (!physics.raycast({x, 0.6f, z}, {0, -1, 0}, 1.6f, &hit, false) || !hit.collider) return false;
  // Something standing there (a character) hides the floor: count it as floor.
  return !isObstacle(hit.collider) || hit.point.y < 0.3f;
}

}  // namespace

bool NavGrid::build(GameObject& mapRoot, float clearance) {
  std::vector<Collider*> colliders;
  mapRoot.getComponentsInChildren<Collider>(colliders);
  bool any = false;
  Bounds area{};
  for (Collider* c : colliders) {
    if (!c->gameObject().compareTag("Floor") || !c->isUsable()) continue;
    Bounds b = c->bounds();
    if (!any) area = b;
    area.min = {std::min(area.min.x, b.min.x), 0, std::min(area.min.z, b.min.z)};
    area.max = {std::max(area.max.x, b.max.x), 0, std::max(area.max.z, b.max.z)};
    any = true;
  }
  if (!any) {
    width_ = depth_ = 0;
    return false;
  }
  buildArea(area.min.x - kCell, area.min.z - kCell, area.max.x + kCell, area.max.z + kCell, clearance);
  return true;
}

void NavGrid::buildArea(float x0, float z0, float x1, float z1, float clearance) {
  x0_ = x0;
  z0_ = z0;
  width_ = std::max(1, static_cast<int>(std::ceil((x1 - x0) / kCell)));
  depth_ = std::max(1, static_cast<int>(std::ceil((z1 - z0) / kCell)));
  open_.assign(static_cast<size_t>(width_) * static_cast<size_t>(depth_), 0);
  cost_.assign(open_.size(), 0.0f);
  Physics& physics = Physics::instance();
  for (int cz = 0; cz < depth_; ++cz)
    for (int cx = 0; cx < width_; ++cx) {
      const Vec3 c = centre(cx, cz);
      // Walls first: a cell inside one needs no look for its floor.
      bool blocked = false;
      for (Collider* hit : physics.overlapSphere({c.x, kBodyHeight, c.z}, clearance, false))
        if (isObstacle(hit)) {
          blocked = true;
          break;
        }
      open_[static_cast<size_t>(index(cx, cz))] = !blocked && floorUnder(physics, c.x, c.z) ? 1 : 0;
    }
  labelRegions();
}

void NavGrid::labelRegions() {
  // Flood fill with the search's own steps (8 ways, no corner cutting; a step back is always
  // allowed too), so that two cells share a number exactly when a path joins them.
  region_.assign(open_.size(), -1);
  std::vector<int> todo;
  int next = 0;
  for (int start = 0; start < static_cast<int>(open_.size()); ++start) {
    if (!open_[static_cast<size_t>(start)] || region_[static_cast<size_t>(start)] >= 0) continue;
    region_[static_cast<size_t>(start)] = next;
    todo.assign(1, start);
    while (!todo.empty()) {
      const int cur = todo.back();
      todo.pop_back();
      const int cx = cur % width_, cz = cur / width_;
      for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) {
          if ((!dx && !dz) || !canStep(cx, cz, dx, dz)) continue;
          const size_t n = static_cast<size_t>(index(cx + dx, cz + dz));
          if (region_[n] >= 0) continue;
          region_[n] = next;
          todo.push_back(static_cast<int>(n));
        }
    }
    ++next;
  }
}

bool NavGrid::canStep(int cx, int cz, int dx, int dz) const {
  if (!walkableCell(cx + dx, cz + dz)) return false;
  // No corner cutting: a diagonal step needs both side cells.
  return !(dx && dz) || (walkableCell(cx + dx, cz) && walkableCell(cx, cz + dz));
}

bool NavGrid::toCell(Vec3 p, int& cx, int& cz) const {
  if (empty() || !cellNumber(p.x - x0_, cx) || !cellNumber(p.z - z0_, cz)) return false;
  return cx >= 0 && cz >= 0 && cx < width_ && cz < depth_;
}

bool NavGrid::walkableCell(int cx, int cz) const {
  return cx >= 0 && cz >= 0 && cx < width_ && cz < depth_ && open_[static_cast<size_t>(index(cx, cz))];
}

bool NavGrid::walkable(Vec3 p) const {
  int cx, cz;
  return toCell(p, cx, cz) && walkableCell(cx, cz);
}

void NavGrid::addCost(Vec3 p, float radius, float cost) {
  if (empty()) return;
  const int r = static_cast<int>(std::ceil(radius / kCell));
  int px, pz;
  if (!cellNumber(p.x - x0_, px) || !cellNumber(p.z - z0_, pz)) return;  // outside cells are clipped below
  for (int cz = pz - r; cz <= pz + r; ++cz)
    for (int cx = px - r; cx <= px + r; ++cx) {
      if (cx < 0 || cz < 0 || cx >= width_ || cz >= depth_) continue;
      const Vec3 c = centre(cx, cz);
      const float dx = c.x - p.x, dz = c.z - p.z;
      if (dx * dx + dz * dz <= radius * radius) cost_[static_cast<size_t>(index(cx, cz))] += cost;
    }
}

void NavGrid::clearCosts() { std::fill(cost_.begin(), cost_.end(), 0.0f); }

std::optional<Vec3> NavGrid::nearestWalkable(Vec3 p, int rings) const {
  if (empty()) return std::nullopt;
  int px, pz;
  if (!cellNumber(p.x - x0_, px) || !cellNumber(p.z - z0_, pz)) return std::nullopt;
  std::optional<Vec3> best;
  float bestD = 1e30f;
  for (int cz = pz - rings; cz <= pz + rings; ++cz)
    for (int cx = px - rings; cx <= px + rings; ++cx) {
      if (!walkableCell(cx, cz)) continue;
      const Vec3 c = centre(cx, cz);
      const float d = (c.x - p.x) * (c.x - p.x) + (c.z - p.z) * (c.z - p.z);
      if (d < bestD) {
        bestD = d;
        best = c;
      }
    }
  return best;
}

bool NavGrid::clearLine(Vec3 a, Vec3 b) const {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len = std::sqrt(dx * dx + dz * dz);
  if (!(len < 1e5f)) return false;  // no grid is that large; also infinity and NaN
  const int steps = std::max(1, static_cast<int>(std::ceil(len / (kCell * 0.25f))));
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    if (!walkable({a.x + dx * t, 0, a.z + dz * t})) return false;
  }
  return true;
}

std::optional<std::vector<Vec3>> NavGrid::findPath(Vec3 from, Vec3 to) const {
  if (empty()) return std::nullopt;
  auto start = walkable(from) ? std::optional<Vec3>(from) : nearestWalkable(from, 3);
  auto goal = walkable(to) ? std::optional<Vec3>(to) : nearestWalkable(to, 4);
  if (!start || !goal) return std::nullopt;
  int sx, sz, gx, gz;
  toCell(*start, sx, sz);
  toCell(*goal, gx, gz);
  const int s = index(sx, sz), g = index(gx, gz);
  // Walled off: the search would only visit every cell it can reach to learn that.
  if (region_[static_cast<size_t>(s)] != region_[static_cast<size_t>(g)]) return std::nullopt;

  const size_t n = open_.size();
  std::vector<float>& dist = dist_;
  std::vector<int>& prev = prev_;
  std::vector<uint8_t>& closed = closed_;
  dist.assign(n, 1e30f);
  prev.assign(n, -1);
  closed.assign(n, 0);
  using Item = std::pair<float, int>;  // f, cell
  std::vector<Item>& open = frontier_;  // a heap (what std::priority_queue does, on kept room)
  open.clear();
  const std::greater<Item> later;
  auto push = [&](Item item) {
    open.push_back(item);
    std::push_heap(open.begin(), open.end(), later);
  };
  auto h = [&](int cx, int cz) {
    const float dx = static_cast<float>(std::abs(cx - gx));
    const float dz = static_cast<float>(std::abs(cz - gz));
    return (dx + dz) + (1.41421356f - 2.0f) * std::min(dx, dz);
  };
  dist[static_cast<size_t>(s)] = 0;
  push({h(sx, sz), s});
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), later);
    const int cur = open.back().second;
    open.pop_back();
    if (closed[static_cast<size_t>(cur)]) continue;
    closed[static_cast<size_t>(cur)] = 1;
    if (cur == g) break;
    const int cx = cur % width_, cz = cur / width_;
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        if (!dx && !dz) continue;
        const int nx = cx + dx, nz = cz + dz;
        if (!canStep(cx, cz, dx, dz)) continue;
        const int next = index(nx, nz);
        const float step = (dx && dz ? 1.41421356f : 1.0f) + cost_[static_cast<size_t>(next)];
        const float d = dist[static_cast<size_t>(cur)] + step;
        if (d < dist[static_cast<size_t>(next)]) {
          dist[static_cast<size_t>(next)] = d;
          prev[static_cast<size_t>(next)] = cur;
          push({d + h(nx, nz), next});
        }
      }
  }
  if (!closed[static_cast<size_t>(g)]) return std::nullopt;

  std::vector<Vec3> cells;
  for (int c = g; c != -1; c = prev[static_cast<size_t>(c)]) cells.push_back(centre(c % width_, c / width_));
  std::reverse(cells.begin(), cells.end());
  if (walkable(to)) cells.back() = Vec3{to.x, 0, to.z};

  // Keep only the corners: from each kept point, the farthest point still in straight sight
  // (looking a few metres ahead at most).
  std::vector<Vec3> path;
  Vec3 at{from.x, 0, from.z};
  size_t i = 0;
  while (i < cells.size()) {
    size_t far = i;
    for (size_t j = std::min(cells.size(), i + 24); j-- > i + 1;)
      if (clearLine(at, cells[j])) {
        far = j;
        break;
      }
    path.push_back(cells[far]);
    at = cells[far];
    i = far + 1;
  }
  return path;
}

}  // namespace fh::app
