#pragma once
// Internal: the Bullet side of a collider and of the world. Only engine/physics includes this.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/narrow.h"
#include "engine/physics/physics.h"

namespace fh {

struct PhysicsBody {
  Physics* physics = nullptr;
  unsigned id = 0;
  size_t index = 0;  // in Physics::colliders_
  btCollisionObject object;
  std::unique_ptr<btConvexShape> shape;
  ShapeParams params;
  Vec3 absScale{1, 1, 1};
  unsigned version = 0;
  bool synced = false;
  float minExtent = 0;          // smallest full extent: a trigger moving farther per step is swept
  btTransform lastStep;         // transform at the end of the previous physics step
  bool hasLastStep = false;
  bool controller = false;
  bool trigger = false;         // kept in the triggers' world
};

struct Physics::World {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  // Solid colliders and controllers in one world, triggers in another: controllers look only at
  // what can stop them, and a moving trigger leaves their tree alone.
  btNullPairCache pairCache;  // contacts are queried, never cached by the broadphase
  btDbvtBroadphase broadphase{&pairCache};
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  btNullPairCache triggerPairCache;
  btDbvtBroadphase triggerBroadphase{&triggerPairCache};
  btCollisionWorld triggers{&dispatcher, &triggerBroadphase, &config};
  btCollisionWorld& of(const PhysicsBody& b) { return b.trigger ? triggers : world; }
  // A broadphase keeps two trees, searched alike by every query: one for what moves and one for
  // what stands. Walls and floors go to the standing one, so that the moving tree holds the
  // characters alone: a floor's box spanning the map would otherwise sit above every character
  // in that tree and send each query down its side too. Colliders are settled when added; one
  // whose box is updated later (a door that moves) goes to the moving tree (the broadphase does
  // that) and stays there among the other things that move.
  static void settle(btDbvtBroadphase& broadphase, btBroadphaseProxy* handle) {
    auto* proxy = static_cast<btDbvtProxy*>(handle);
    constexpr int kStanding = btDbvtBroadphase::STAGECOUNT;
    if (!proxy || proxy->stage == kStanding) return;
    // Out of its stage's list and into the standing list, as the broadphase keeps them.
    btDbvtProxy*& list = broadphase.m_stageRoots[proxy->stage];
    if (proxy->links[0]) proxy->links[0]->links[1] = proxy->links[1];
    else list = proxy->links[1];
    if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
    broadphase.m_sets[0].remove(proxy->leaf);
    const btDbvtVolume box = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
    proxy->leaf = broadphase.m_sets[1].insert(box, proxy);
    proxy->stage = kStanding;
    btDbvtProxy*& standing = broadphase.m_stageRoots[kStanding];
    proxy->links[0] = nullptr;
    proxy->links[1] = standing;
    if (standing) standing->links[0] = proxy;
    standing = proxy;
  }
  // Solid colliders other than controllers stand.
  void settle(PhysicsBody& b) {
    if (!b.trigger && !b.controller) settle(broadphase, b.object.getBroadphaseHandle());
  }
  // Scratch of the trigger pass.
  struct Entry {
    Collider* collider;
    const GameObject* object;  // the collider's
    unsigned id;
    bool trigger;    // looks for its own contacts in this pass (entries follow colliders_)
    bool known;      // `shape` holds its shape
    narrow::Shape shape;
  };
  // Entries hashed by the cells (2 m across, 2.5 m high) their broadphase boxes cover: a trigger
  // only looks at the cells it is in (arrows flying above one another share none). Boxes too big
  // for the cells are looked at by every trigger.
  struct Grid {
    static constexpr float kCell = 2.0f;  // across
    // Up, in layers from kLayerBase: a character standing on the ground (its body about 2.1 m
    // tall, reaching a little below its feet) lies within one layer, not across two.
    static constexpr float kCellHeight = 2.5f;
    static constexpr float kLayerBase = -0.25f;
    static constexpr long kMaxCells = 64;
    struct Item {
      float min[3], max[3];
      unsigned entry;
    };
    // Filled in two passes into one array, bucket after bucket (start[b] .. start[b + 1]).
    std::vector<Item> pending, items, large;
    std::vector<unsigned> pendingBucket, start, next;
    unsigned mask = 0;  // buckets - 1 (a power of two, about twice the entries)

    static long cell(btScalar v) { return static_cast<long>(std::floor(v / kCell)); }
    static long layer(btScalar y) { return static_cast<long>(std::floor((y - kLayerBase) / kCellHeight)); }
    unsigned bucket(long x, long y, long z) const {
      return static_cast<unsigned>((static_cast<unsigned long>(x) * 73856093ul) ^ (static_cast<unsigned long>(y) * 83492791ul) ^
                                   (static_cast<unsigned long>(z) * 19349663ul)) &
             mask;
    }
    struct Range {
      long x0, x1, y0, y1, z0, z1;
      bool tooBig() const {
        return x1 < x0 || y1 < y0 || z1 < z0 || (x1 - x0 + 1) * (y1 - y0 + 1) * (z1 - z0 + 1) > kMaxCells;
      }
    };
    static Range range(const btVector3& mn, const btVector3& mx) {
      return {cell(mn.x()), cell(mx.x()), layer(mn.y()), layer(mx.y()), cell(mn.z()), cell(mx.z())};
    }
    // Before the first add: room for about this many entries.
    void clear(size_t entries) {
      pending.clear();
      pendingBucket.clear();
      large.clear();
      unsigned buckets = 1024;
      while (buckets < 2 * entries) buckets *= 2;
      mask = buckets - 1;
    }
    void add(unsigned entry, const btVector3& mn, const btVector3& mx) {
      const Item item{{mn.x(), mn.y(), mn.z()}, {mx.x(), mx.y(), mx.z()}, entry};
      const Range r = range(mn, mx);
      if (r.tooBig()) {
        large.push_back(item);
        return;
      }
      for (long x = r.x0; x <= r.x1; ++x)
        for (long y = r.y0; y <= r.y1; ++y)
          for (long z = r.z0; z <= r.z1; ++z) {
            pending.push_back(item);
            pendingBucket.push_back(bucket(x, y, z));
          }
    }
    // After the last add.
    void build() {
      const size_t buckets = static_cast<size_t>(mask) + 1;
      start.assign(buckets + 1, 0);
      for (unsigned b : pendingBucket) ++start[b + 1];
      for (size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
      next.assign(start.begin(), start.end() - 1);
      items.resize(pending.size());
      for (size_t i = 0; i < pending.size(); ++i) items[next[pendingBucket[i]]++] = pending[i];
    }
    // Appends to `out` every entry from `first` on whose box meets [mn, mx] (some more than
    // once). Entries are added in increasing order, so each bucket is sorted. Most items miss in
    // no predictable way: each is written and kept or not without a branch.
    void visit(const btVector3& mn, const btVector3& mx, unsigned first, std::vector<unsigned>& out) const {
      const float lo[3] = {mn.x(), mn.y(), mn.z()}, hi[3] = {mx.x(), mx.y(), mx.z()};
      auto scan = [&](const Item* b, const Item* e) {
        size_t n = out.size();
        out.resize(n + static_cast<size_t>(e - b));
        unsigned* to = out.data();
        for (const Item* i = b; i != e; ++i) {
          const bool meets = (i->min[0] <= hi[0]) & (i->max[0] >= lo[0]) & (i->min[1] <= hi[1]) & (i->max[1] >= lo[1]) &
                             (i->min[2] <= hi[2]) & (i->max[2] >= lo[2]) & (i->entry >= first);
          to[n] = i->entry;
          n += meets;
        }
        out.resize(n);
      };
      auto from = [first](const Item* b, const Item* e) {
        return std::lower_bound(b, e, first, [](const Item& i, unsigned v) { return i.entry < v; });
      };
      scan(from(large.data(), large.data() + large.size()), large.data() + large.size());
      const Range r = range(mn, mx);
      if (r.tooBig()) {
        scan(items.data(), items.data() + items.size());
        return;
      }
      for (long x = r.x0; x <= r.x1; ++x)
        for (long y = r.y0; y <= r.y1; ++y)
          for (long z = r.z0; z <= r.z1; ++z) {
            const unsigned b = bucket(x, y, z);
            const Item* end = items.data() + start[b + 1];
            scan(from(items.data() + start[b], end), end);
          }
    }
  };
  std::vector<Entry> entries;
  Grid triggerGrid;  // the triggers among them, apart: each trigger only looks at later ones
  // Per entry, packed for the grid walk: owner object, last trigger that saw it.
  std::vector<const GameObject*> owners;
  std::vector<unsigned> stamps;
  Grid grid;
  std::vector<unsigned> candidates;  // what the grids give one trigger, repeats included
  std::vector<Entry*> near;
  std::vector<Collider*> found;
  std::vector<unsigned long long> ended;
  World() {
    broadphase.m_deferedcollide = true;  // moved proxies only update the tree
    broadphase.m_prediction = 0;         // tree boxes as tight as the colliders: fewer neighbours per query
    // Triggers are rarely looked up through their tree (the trigger pass has its grid): boxes that
    // reach ahead along the motion spare a flying trigger most of its tree updates.
    triggerBroadphase.m_deferedcollide = true;
    triggerBroadphase.m_prediction = 1;
    // What one trigger meets in a frame and the contacts ending in one: room for a crowd from the
    // start, so that a frame with more of them than any before takes no heap block mid-battle.
    candidates.reserve(1024);
    near.reserve(1024);
    found.reserve(256);
    ended.reserve(256);
  }
};

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }

// The collider behind a Bullet object (none for query-only objects).
inline Collider* colliderOf(const btCollisionObject* o) {
  return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

}  // namespace fh
