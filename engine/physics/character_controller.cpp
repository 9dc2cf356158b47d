#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scratch.h"
#include "engine/core/scene.h"
#include "engine/physics/body.h"
#include "engine/physics/narrow.h"

namespace fh {

FH_REGISTER_COMPONENT(CharacterController)

namespace {

constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 3;

// Colliders on the controller's own object never block it (a character's body collider).
bool blocksCollider(const Collider* c, const Collider* self) {
  return c && c != self && !c->isTrigger && c->isUsable() && &c->gameObject() != &self->gameObject();
}

bool blocks(const btBroadphaseProxy* proxy, const Collider* self) {
  return blocksCollider(colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), self);
}

// Closest blocking hit of a sweep, ignoring surfaces the move leaves.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const Collider* self;
  btVector3 dir;
  SweepCallback(const Collider* s, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(s), dir((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return blocks(proxy, self); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) >= -1e-4f) return m_closestHitFraction;  // grazing or moving away
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// What the capsule overlaps, per collider its deepest contact: how far it must move to leave.
struct Touch {
  Collider* collider;
  btVector3 normal;  // out of the other collider, towards the controller
  btVector3 point;   // on the other collider
  btScalar depth;    // positive
};
constexpr btScalar kPenetrationSlop = 1e-4f;  // shallower overlaps are left alone

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  const Collider* self;
  const btCollisionObject* selfObject;
  std::vector<Touch>& touches;
  PenetrationCallback(const Collider* s, const btCollisionObject* o, std::vector<Touch>& out)
      : self(s), selfObject(o), touches(out) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return blocks(proxy, self); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    btScalar depth = -cp.getDistance();
    if (depth <= kPenetrationSlop) return 0;
    bool selfIsA = w0->getCollisionObject() == selfObject;
    const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = colliderOf(other);
    if (!c) return 0;
    // The normal on B points from B towards A.
    btVector3 n = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    if (n.length2() < 1e-8f) return 0;
    n.normalize();
    for (Touch& t : touches) {
      if (t.collider == c) {
        if (depth > t.depth) t = Touch{c, n, cp.getPositionWorldOnB(), depth};
        return 0;
      }
    }
    touches.push_back(Touch{c, n, cp.getPositionWorldOnB(), depth});
    return 0;
  }
};

bool boxesMeet(const btVector3& amin, const btVector3& amax, const btVector3& bmin, const btVector3& bmax) {
  return amin.x() <= bmax.x() && amax.x() >= bmin.x() && amin.y() <= bmax.y() && amax.y() >= bmin.y() &&
         amin.z() <= bmax.z() && amax.z() >= bmin.z();
}

// The colliders near the capsule's path, gathered from the broadphase once per move rather than
// once per sweep, in the order a sweep visits them. While the broadphase tree is unchanged the
// same list serves the controller's next move too (a fall step and then a walk step). Whether
// each one blocks is decided when the list is gathered or taken up again (no callback runs
// while a move uses it).
struct Nearby : btBroadphaseAabbCallback {
  struct Entry {
    const btCollisionObject* object;
    const Collider* collider;
    btVector3 min, max;  // broadphase box
    bool blocks;         // the controller's capsule stops at it
    bool known;          // `shape` holds its shape (it stays put while the list is in use)
    narrow::Shape shape;
  };
  const Collider* self = nullptr;
  const btCollisionObject* own = nullptr;
  unsigned long version = 0;  // of the tree when gathered (unique across worlds)
  std::vector<Entry> list;
  btVector3 min, max;  // the region gathered

  void gather(btBroadphaseInterface& broadphase, const btVector3& lo, const btVector3& hi) {
    list.clear();
    min = lo;
    max = hi;
    broadphase.aabbTest(lo, hi, *this);
  }
  // Taken up again for another move: what blocks may have changed since.
  void refresh() {
    for (Entry& e : list) e.blocks = blocksCollider(e.collider, self);
  }
  bool covers(const btVector3& lo, const btVector3& hi) const {
    return lo.x() >= min.x() && lo.y() >= min.y() && lo.z() >= min.z() && hi.x() <= max.x() && hi.y() <= max.y() &&
           hi.z() <= max.z();
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == own) return true;
    if (const Collider* c = colliderOf(other)) {
      Entry& e = list.emplace_back();
      e.object = other;
      e.collider = c;
      e.min = proxy->m_aabbMin;
      e.max = proxy->m_aabbMax;
      e.blocks = blocksCollider(c, self);
      e.known = e.blocks && narrow::describe(other->getCollisionShape(), other->getWorldTransform(), e.shape);
    }
    return true;
  }
};

// Whether the capsule may overlap anything that blocks it; only then is the penetration test run.
bool mayPenetrate(const Nearby& nearby, const btCollisionObject& object) {
  narrow::Shape shape;
  const bool known = narrow::describe(object.getCollisionShape(), object.getWorldTransform(), shape);
  btVector3 mn, mx;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), mn, mx);
  for (const Nearby::Entry& e : nearby.list) {
    if (!e.blocks || !boxesMeet(mn, mx, e.min, e.max)) continue;
    if (!known || !e.known || narrow::overlaps(shape, e.shape, 0)) return true;
  }
  return false;
}

// The contacts of the capsule with what blocks it among the gathered colliders, from the exact
// closest points: for each, the depth along the line between the closest points of the cores.
// False when a pair is beyond the exact tests (unknown shapes, cores crossing): the general
// contact test then decides.
bool exactTouches(const Nearby& nearby, const btCollisionObject& object, std::vector<Touch>& touches) {
  touches.clear();
  narrow::Shape shape;
  if (!narrow::describe(object.getCollisionShape(), object.getWorldTransform(), shape)) return false;
  btVector3 mn, mx;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), mn, mx);
  for (const Nearby::Entry& e : nearby.list) {
    if (!e.blocks || !boxesMeet(mn, mx, e.min, e.max)) continue;
    if (!e.known) return false;
    btVector3 onSelf, onOther;
    const btScalar d2 = narrow::coreDistance2(shape, e.shape, onSelf, onOther);
    const btScalar otherRadius = e.shape.kind == narrow::Shape::Kind::Round ? e.shape.radius : 0;
    const btScalar reach = shape.radius + otherRadius;
    if (d2 >= reach * reach) continue;
    const btScalar d = std::sqrt(d2);
    if (d < 1e-5f) return false;  // the cores cross: no direction to leave by
    const btScalar depth = reach - d;
    if (depth <= kPenetrationSlop) continue;
    const btVector3 n = (onSelf - onOther) / d;
    touches.push_back(Touch{const_cast<Collider*>(e.collider), n, onOther + n * otherRadius, depth});
  }
  return true;
}

// Closest blocking hit of the capsule moved from `from` to `to`. Shapes the exact tests do not
// cover go through the general solver.
struct SweepQuery {
  const Collider* self;
  const btConvexShape* castShape;
  btTransform from, to;
  btVector3 motion, dir;
  narrow::Shape mover;
  bool known;
  btScalar fraction = 1;
  const btCollisionObject* hitObject = nullptr;
  btVector3 hitNormal, hitPoint;

  SweepQuery(const Collider* s, const btConvexShape* shape, const btTransform& f, const btTransform& t)
      : self(s), castShape(shape), from(f), to(t), motion(t.getOrigin() - f.getOrigin()) {
    dir = motion.fuzzyZero() ? btVector3(0, 0, 0) : motion.normalized();
    known = narrow::describe(shape, f, mover) && mover.kind == narrow::Shape::Kind::Round;
  }
  bool hasHit() const { return hitObject != nullptr; }

  // The region the capsule passes through.
  void bounds(btVector3& lo, btVector3& hi) const {
    btVector3 amin, amax, bmin, bmax;
    castShape->getAabb(from, amin, amax);
    castShape->getAabb(to, bmin, bmax);
    lo = amin;
    lo.setMin(bmin);
    hi = amax;
    hi.setMax(bmax);
  }

  void run(const Nearby& nearby, const btVector3& lo, const btVector3& hi) {
    for (const Nearby::Entry& e : nearby.list) {
      if (fraction == 0) return;  // nothing can be closer
      if (e.blocks && boxesMeet(lo, hi, e.min, e.max)) consider(e);
    }
  }

  void consider(const Nearby::Entry& e) {
    const btCollisionObject* other = e.object;
    if (!known || !e.known) {
      general(other);
      return;
    }
    narrow::SweepHit h;
    switch (narrow::sweep(mover, motion, e.shape, h)) {
      case narrow::SweepResult::Miss: break;
      case narrow::SweepResult::Degenerate: general(other); break;
      case narrow::SweepResult::Hit:
        if (h.normal.dot(dir) >= -1e-4f) break;  // grazing or moving away
        if (h.fraction < fraction) {
          fraction = h.fraction;
          hitObject = other;
          hitNormal = h.normal;
          hitPoint = h.point;
        }
        break;
    }
  }

  void general(const btCollisionObject* other) {
    SweepCallback cb(self, from.getOrigin(), to.getOrigin());
    cb.m_closestHitFraction = fraction;
    btCollisionWorld::objectQuerySingle(castShape, from, to, const_cast<btCollisionObject*>(other),
                                        other->getCollisionShape(), other->getWorldTransform(), cb, 0);
    if (cb.hasHit() && cb.m_closestHitFraction < fraction) {
      fraction = cb.m_closestHitFraction;
      hitObject = cb.m_hitCollisionObject;
      hitNormal = cb.m_hitNormalWorld;
      hitPoint = cb.m_hitPointWorld;
    }
  }
};

// Moves an object by a world offset: turned and scaled into its parent's space directly when
// every ancestor scales evenly (no matrices per move), the general way otherwise.
void moveBy(Transform& t, Vec3 offset) {
  Quat q;
  float s = 1;
  for (Transform* a = t.parent(); a; a = a->parent()) {
    const Vec3 ls = a->localScale();
    if (ls.x != ls.y || ls.x != ls.z || ls.x == 0) {
      t.setPosition(t.position() + offset);
      return;
    }
    q = a->localRotation() * q;
    s *= ls.x;
  }
  t.setLocalPosition(t.localPosition() + (q.inverse() * offset) / s);
}

struct Touched {
  Ref<Collider> collider;
  Collider* raw;
  Vec3 point, normal;
};

void remember(std::vector<Touched>& list, Collider* c, Vec3 point, Vec3 normal) {
  for (auto& t : list)
    if (t.raw == c) return;
  list.push_back(Touched{c->ref<Collider>(), c, point, normal});
}

}  // namespace

void CharacterController::reflect(Reflect<CharacterController>& r) {
  r.field("radius", &CharacterController::radius)
      .field("height", &CharacterController::height)
      .field("skinWidth", &CharacterController::skinWidth)
      .field("slopeLimit", &CharacterController::slopeLimit)
      .readable("isGrounded", [](const CharacterController& c) { return c.isGrounded(); });
}

ShapeParams CharacterController::shapeParams() const {
  ShapeParams p;
  p.kind = ShapeParams::Kind::Controller;
  p.center = center;
  p.radius = radius;
  p.height = height;
  return p;
}

void CharacterController::onEnabled() {
  if (isTrigger) {
    log().error("CharacterController on '{}': a controller is always solid; isTrigger ignored", name());
    isTrigger = false;
  }
  Collider::onEnabled();
}

Vec3 CharacterController::worldCenter() const {
  return transform().position() + scale(center, transform().lossyScale());
}

void CharacterController::move(Vec3 motion) {
  if (!motion.isFinite()) {
    log().error("CharacterController.move on '{}': the motion {} is not finite; ignored", name(), toString(motion));
    return;
  }
  if (!isUsable()) return;
  PhysicsBody& b = *body_;
  Physics& physics = *b.physics;
  btCollisionWorld& world = physics.world_->world;
  physics.syncFresh();
  physics.sync(*this);  // the object may have been placed by code since the last step

  btTransform tr = b.object.getWorldTransform();
  const btVector3 start = tr.getOrigin();
  btVector3 pos = start;
  const float skin = std::max(skinWidth, 0.001f);
  const float groundCos = std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
  const float moveLength = motion.length();
  const Vec3 moveDir = motion.normalized();
  ScratchVector<Touched> touchedList;
  std::vector<Touched>& touched = *touchedList;
  bool grounded = false;

  auto place = [&](const btVector3& p) {
    tr.setOrigin(p);
    b.object.setWorldTransform(tr);
  };

  // One gathering for the whole move: the capsule, its path and some room to slide (a sweep
  // leaving the gathered region gathers again).
  thread_local Nearby nearby;
  btBroadphaseInterface& broadphase = physics.world_->broadphase;
  const btScalar room = std::min(2 * moveLength, 0.25f) + 4 * skin;
  auto gatherAround = [&](btVector3 lo, btVector3 hi) {
    lo -= btVector3(room, room, room);
    hi += btVector3(room, room, room);
    nearby.self = this;
    nearby.own = &b.object;
    nearby.version = physics.treeVersion_;
    nearby.gather(broadphase, lo, hi);
  };
  {
    btTransform end = tr;
    end.setOrigin(start + toBt(motion));
    btVector3 lo, hi;
    SweepQuery(this, b.shape.get(), tr, end).bounds(lo, hi);
    const bool fresh = nearby.self == this && nearby.version == physics.treeVersion_ && nearby.covers(lo, hi);
    if (fresh) nearby.refresh();
    else gatherAround(lo, hi);
  }

  // Leave whatever the capsule was pushed into (a door swinging into it, another controller).
  const bool penetrating = mayPenetrate(nearby, b.object);
  ScratchVector<Touch> touchList;
  std::vector<Touch>& touches = *touchList;
  for (int i = 0; penetrating && i < kRecoverIterations; ++i) {
    if (i > 0) {  // pushed: still inside the gathered region?
      btVector3 lo, hi;
      b.shape->getAabb(b.object.getWorldTransform(), lo, hi);
      if (!nearby.covers(lo, hi)) gatherAround(lo, hi);
    }
    if (!exactTouches(nearby, b.object, touches)) {
      touches.clear();
      PenetrationCallback pen(this, &b.object, touches);
      world.contactTest(&b.object, pen);
    }
    if (touches.empty()) break;
    btVector3 push(0, 0, 0);
    for (auto& t : touches) {
      push += t.normal * (t.depth + 0.001f);
      if (t.normal.y() > groundCos) grounded = true;
      remember(touched, t.collider, fromBt(t.point), fromBt(t.normal));
    }
    pos += push;
    place(pos);
  }

  // Sweep and slide.
  btVector3 rem = toBt(motion);
  for (int i = 0; i < kSlideIterations; ++i) {
    btScalar len = rem.length();
    if (len < 1e-5f) break;
    btVector3 dir = rem / len;
    btTransform from = tr, to = tr;
    from.setOrigin(pos);
    to.setOrigin(pos + rem);
    SweepQuery sweep(this, b.shape.get(), from, to);
    btVector3 lo, hi;
    sweep.bounds(lo, hi);
    if (!nearby.covers(lo, hi)) gatherAround(lo, hi);
    sweep.run(nearby, lo, hi);
    if (!sweep.hasHit()) {
      pos += rem;
      break;
    }
    btVector3 n = sweep.hitNormal.normalized();
    btScalar reach = sweep.fraction * len;
    // Up to the contact, then back out to keep a gap of skinWidth; straight up from ground, so
    // that standing on a slope does not creep down it.
    pos += dir * reach;
    if (n.y() > groundCos) pos += btVector3(0, skin / n.y(), 0);
    else pos += n * skin;
    if (Collider* c = colliderOf(sweep.hitObject)) remember(touched, c, fromBt(sweep.hitPoint), fromBt(n));
    if (n.y() > groundCos) grounded = true;
    rem -= dir * reach;
    // On walkable ground what is left of a fall stops: characters do not slide down slopes.
    if (n.y() > groundCos && rem.y() < 0) rem.setY(0);
    btScalar into = rem.dot(n);
    if (into < 0) rem -= n * into;  // slide: drop the part that goes into the surface
  }
  place(pos);
  world.updateSingleAabb(&b.object);
  // Only its own box changed, and it is never on its own list.
  const bool listed = nearby.self == this && nearby.version == physics.treeVersion_;
  physics.bumpTree();
  if (listed) nearby.version = physics.treeVersion_;

  grounded_ = grounded;
  btVector3 moved = pos - start;
  float dt = Engine::exists() ? Engine::current().deltaTime() : 0.0f;
  velocity_ = dt > 0 ? fromBt(moved) / dt : Vec3{};
  if (moved.length2() > 0) {
    Transform& t = transform();
    moveBy(t, fromBt(moved));
    b.version = t.version();
  }

  if (touched.empty()) return;
  ScratchVector<Component*> receivers;  // a copy: the callbacks may add components
  for (auto& t : touched) {
    Collider* c = t.collider.get();
    if (!c || !alive()) continue;
    ControllerHit hit{this, c, t.point, t.normal, moveDir, moveLength};
    receivers->clear();
    for (const auto& comp : gameObject().components())
      if (comp->alive()) receivers->push_back(comp.get());
    for (Component* comp : *receivers) {
      if (!comp->alive()) continue;
      Scene::guarded(*comp, "onControllerColliderHit", [&] { comp->onControllerColliderHit(hit); });
    }
  }
}

}  // namespace fh
