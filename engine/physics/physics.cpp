#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/body.h"
#include "engine/physics/narrow.h"

namespace fh {

namespace {

// Shapes this close count as touching (rounding at exactly meeting faces).
constexpr btScalar kTouching = 1e-5f;

Vec3 absVec(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Accepts usable colliders other than `self`; solid ones only unless triggers are wanted.
bool accepts(const btBroadphaseProxy* proxy, const Collider* self, bool triggers) {
  auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  Collider* c = colliderOf(obj);
  if (!c || c == self) return false;
  if (c->isTrigger && !triggers) return false;
  return c->isUsable();
}

// Every collider a contact test reports as overlapping (distance at most 0), each once.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  const Collider* self;
  bool triggers;
  std::vector<Collider*>& out;
  OverlapCollector(const Collider* s, bool t, std::vector<Collider*>& o) : self(s), triggers(t), out(o) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy, self, triggers); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0) return 0;
    Collider* a = colliderOf(w0->getCollisionObject());
    Collider* b = colliderOf(w1->getCollisionObject());
    Collider* other = (a == self || !a) ? b : a;
    if (other && other != self && std::find(out.begin(), out.end(), other) == out.end()) out.push_back(other);
    return 0;
  }
};

// The same, with the exact tests for the shapes they know (the query sphere).
struct OverlapQuery : btBroadphaseAabbCallback {
  btCollisionWorld& world;
  btCollisionObject* object;
  const Collider* self;
  bool triggers;
  std::vector<Collider*>& out;
  narrow::Shape shape;
  bool known;
  OverlapQuery(btCollisionWorld& w, btCollisionObject* o, const Collider* s, bool t, std::vector<Collider*>& result)
      : world(w), object(o), self(s), triggers(t), out(result) {
    known = narrow::describe(o->getCollisionShape(), o->getWorldTransform(), shape);
  }
  void run() {
    btVector3 mn, mx;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), mn, mx);
    world.getBroadphase()->aabbTest(mn, mx, *this);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (other == object || !accepts(proxy, self, triggers)) return true;
    narrow::Shape os;
    if (known && narrow::describe(other->getCollisionShape(), other->getWorldTransform(), os)) {
      Collider* c = colliderOf(other);
      if (narrow::overlaps(shape, os, kTouching) && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    } else {
      OverlapCollector cb(self, triggers, out);
      world.contactPairTest(object, other, cb);
    }
    return true;
  }
};

// Every collider a sweep passes through (not only the closest).
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  const Collider* self;
  std::vector<Collider*>& out;
  SweepCollector(const Collider* s, std::vector<Collider*>& o) : self(s), out(o) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy, self, true); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    Collider* c = colliderOf(r.m_hitCollisionObject);
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    return 1;  // keep the closest fraction at 1 so that every hit is reported
  }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  bool triggers;
  RayCallback(const btVector3& from, const btVector3& to, bool t) : ClosestRayResultCallback(from, to), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy, nullptr, triggers); }
};

// The closest hit of a ray, with the exact tests for the shapes they know: the ray is a point
// swept along it. A ray that starts inside or on a shape does not hit it (as with the general
// solver, which serves the shapes the exact tests do not cover).
struct ExactRay {
  btVector3 from, to, motion;
  // Per axis, the inverse of the motion; along an axis it does not move, a value so large that a
  // box the ray starts beside (not within) on that axis is entered only beyond the ray's end.
  btScalar inverse[3];
  RayCallback result;
  ExactRay(const btVector3& f, const btVector3& t, bool triggers) : from(f), to(t), motion(t - f), result(f, t, triggers) {
    for (int i = 0; i < 3; ++i) inverse[i] = motion[i] == 0 ? btScalar(1e30) : btScalar(1) / motion[i];
  }
  // False once nothing can be closer.
  bool process(const btBroadphaseProxy* proxy) {
    if (result.m_closestHitFraction == 0) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    narrow::Shape shape;
    narrow::SweepHit hit;
    if (narrow::describe(object->getCollisionShape(), object->getWorldTransform(), shape)) {
      // Most boxes a ray enters in a crowd hold a shape it passes by: whether the collider takes
      // part is only asked of those it hits closer than the best so far.
      if (narrow::ray(shape, from, motion, hit) && hit.fraction < result.m_closestHitFraction &&
          result.needsCollision(object->getBroadphaseHandle())) {
        result.m_closestHitFraction = hit.fraction;
        result.m_collisionObject = object;
        result.m_hitNormalWorld = hit.normal;
        result.m_hitPointWorld.setInterpolate3(from, to, hit.fraction);
      }
      return result.m_closestHitFraction > 0;
    }
    if (!result.needsCollision(object->getBroadphaseHandle())) return true;
    btTransform fromTr, toTr;
    fromTr.setIdentity();
    fromTr.setOrigin(from);
    toTr.setIdentity();
    toTr.setOrigin(to);
    btCollisionWorld::rayTestSingle(fromTr, toTr, object, object->getCollisionShape(), object->getWorldTransform(), result);
    return result.m_closestHitFraction > 0;
  }

  // Where the ray enters a tree node's box, as a fraction of the ray; false when it misses it or
  // enters beyond the closest hit so far.
  bool enters(const btDbvtNode& node, btScalar& at) const {
    const btVector3& lo = node.volume.Mins();
    const btVector3& hi = node.volume.Maxs();
    btScalar near = 0, far = result.m_closestHitFraction;
    for (int i = 0; i < 3; ++i) {  // no branches: boxes come in no predictable order
      const btScalar t0 = (lo[i] - from[i]) * inverse[i], t1 = (hi[i] - from[i]) * inverse[i];
      near = std::max(near, std::min(t0, t1));
      far = std::min(far, std::max(t0, t1));
    }
    at = near;
    return near <= far;
  }

  // Walks a broadphase tree nearest box first, and leaves every box the ray enters only beyond
  // the closest hit found so far: a ray into a crowd meets the front of it, not all of it.
  void cast(const btDbvt& tree) {
    struct Pending {
      const btDbvtNode* node;
      btScalar at;
    };
    // Deep enough for any tree the broadphase keeps balanced; a deeper one is walked in parts.
    constexpr int kDepth = 128;
    Pending stack[kDepth];
    int depth = 0;
    btScalar at;
    if (tree.m_root && enters(*tree.m_root, at)) stack[depth++] = {tree.m_root, at};
    while (depth > 0) {
      const Pending p = stack[--depth];
      if (p.at > result.m_closestHitFraction) continue;  // a closer hit came meanwhile
      if (p.node->isleaf()) {
        if (!process(static_cast<const btBroadphaseProxy*>(p.node->data))) return;
        continue;
      }
      const btDbvtNode* near = p.node->childs[0];
      const btDbvtNode* far = p.node->childs[1];
      btScalar atNear, atFar;
      const bool inNear = enters(*near, atNear), inFar = enters(*far, atFar);
      if (inNear && inFar && atFar < atNear) {
        std::swap(near, far);
        std::swap(atNear, atFar);
      }
      if (depth + 2 > kDepth) {  // (a degenerate tree) the rest of this branch, unordered
        walk(inNear ? near : nullptr);
        walk(inFar ? far : nullptr);
        continue;
      }
      // The nearer child goes on top.
      if (inFar) stack[depth++] = {far, atFar};
      if (inNear) stack[depth++] = {near, atNear};
    }
  }
  // Every leaf under `node` the ray reaches, without the ordering.
  void walk(const btDbvtNode* node) {
    btScalar at;
    if (!node || !enters(*node, at)) return;
    if (node->isleaf()) {
      process(static_cast<const btBroadphaseProxy*>(node->data));
      return;
    }
    walk(node->childs[0]);
    walk(node->childs[1]);
  }
  // Both trees of a broadphase: what moves and what stands.
  void cast(const btDbvtBroadphase& broadphase) {
    cast(broadphase.m_sets[0]);
    cast(broadphase.m_sets[1]);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

Physics::Physics(Engine& engine) : engine_(engine), world_(std::make_unique<World>()) {
  engine_.addSystem(FramePhase::Physics, this);
}

Physics::~Physics() {
  engine_.removeSystem(this);
  for (Collider* c : colliders_) {
    world_->of(*c->body_).removeCollisionObject(&c->body_->object);
    c->body_->physics = nullptr;
  }
  colliders_.clear();
}

Physics& Physics::instance() { return Engine::current().service<Physics>(); }

void Physics::bumpTree() {
  static unsigned long versions = 0;  // shared by every world, so that no two states look alike
  treeVersion_ = ++versions;
}

unsigned long long Physics::pairKey(const Collider& a, const Collider& b) {
  unsigned long long x = a.body_->id, y = b.body_->id;
  return x < y ? (x << 32) | y : (y << 32) | x;
}

void Physics::add(Collider& c) {
  if (!c.body_) c.body_ = std::make_unique<PhysicsBody>();
  PhysicsBody& b = *c.body_;
  if (b.physics) return;
  b.physics = this;
  b.id = nextId_++;
  b.index = colliders_.size();
  b.synced = false;
  b.hasLastStep = false;
  b.controller = c.shapeParams().kind == ShapeParams::Kind::Controller;
  b.trigger = c.isTrigger && !b.controller;
  b.object.setUserPointer(&c);
  colliders_.push_back(&c);
  fresh_.push_back(&c);
  sync(c);
  world_->of(b).addCollisionObject(&b.object);
  world_->settle(b);
  if (!b.trigger) bumpTree();
}

void Physics::remove(Collider& c) {
  if (!c.body_ || c.body_->physics != this) return;
  PhysicsBody& b = *c.body_;
  world_->of(b).removeCollisionObject(&b.object);
  if (!b.trigger) bumpTree();
  b.physics = nullptr;
  Collider* last = colliders_.back();
  colliders_[b.index] = last;
  last->body_->index = b.index;
  colliders_.pop_back();
  fresh_.erase(std::remove(fresh_.begin(), fresh_.end(), &c), fresh_.end());

  // Its contacts end now, with an exit for both sides.
  unsigned long long id = b.id;
  std::vector<unsigned long long> ended;
  contacts_.forEach([&](unsigned long long key, Contact&) {
    if ((key >> 32) == id || (key & 0xffffffffull) == id) ended.push_back(key);
  });
  endContacts(ended);
  dispatch();
}

bool Physics::sync(Collider& c) {
  PhysicsBody& b = *c.body_;
  // Made a trigger or made solid since it was placed: into the other world.
  if (const bool trigger = c.isTrigger && !b.controller; trigger != b.trigger && b.object.getBroadphaseHandle()) {
    world_->of(b).removeCollisionObject(&b.object);
    b.trigger = trigger;
    world_->of(b).addCollisionObject(&b.object);
    world_->settle(b);
    bumpTree();
  }
  ShapeParams p = c.shapeParams();
  Transform& t = c.transform();
  unsigned v = t.version();
  if (b.synced && v == b.version && p == b.params) return false;

  Vec3 ls = t.lossyScale();
  Vec3 as = absVec(ls);
  if (!b.synced || !(p == b.params) || !(as == b.absScale) || !b.shape) {
    std::unique_ptr<btConvexShape> shape;
    constexpr float kMin = 1e-4f;
    switch (p.kind) {
      case ShapeParams::Kind::Box: {
        Vec3 h = fh::scale(absVec(p.size), as) * 0.5f;
        h = {std::max(h.x, kMin), std::max(h.y, kMin), std::max(h.z, kMin)};
        shape = std::make_unique<btBoxShape>(toBt(h));
        b.minExtent = 2 * std::min({h.x, h.y, h.z});
        break;
      }
      case ShapeParams::Kind::Sphere: {
        float r = std::max(std::fabs(p.radius) * std::max({as.x, as.y, as.z}), kMin);
        shape = std::make_unique<btSphereShape>(r);
        b.minExtent = 2 * r;
        break;
      }
      case ShapeParams::Kind::Capsule:
      case ShapeParams::Kind::Controller: {
        int axis = p.kind == ShapeParams::Kind::Controller ? 1 : std::clamp(p.direction, 0, 2);
        float axisScale = axis == 0 ? as.x : axis == 1 ? as.y : as.z;
        float radial = axis == 0 ? std::max(as.y, as.z) : axis == 1 ? std::max(as.x, as.z) : std::max(as.x, as.y);
        float r = std::max(std::fabs(p.radius) * radial, kMin);
        float cyl = std::max(std::fabs(p.height) * axisScale - 2 * r, 0.0f);
        if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (axis == 2) shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        else shape = std::make_unique<btCapsuleShape>(r, cyl);
        b.minExtent = 2 * r;
        break;
      }
    }
    b.object.setCollisionShape(shape.get());
    b.shape = std::move(shape);
    b.absScale = as;
  }

  btTransform tr;
  Vec3 offset = fh::scale(p.center, ls);
  if (p.kind == ShapeParams::Kind::Controller) {
    // A controller's capsule stays upright whatever the object's rotation.
    tr.setIdentity();
    tr.setOrigin(toBt(t.position() + offset));
  } else {
    Quat q = t.rotation();
    tr.setRotation(toBt(q));
    tr.setOrigin(toBt(t.position() + q * offset));
  }
  b.object.setWorldTransform(tr);
  if (b.object.getBroadphaseHandle()) {
    // A standing collider that moves (a door) is moved into the moving tree by the broadphase and
    // stays there: settling it again would cost two tree updates and a node a frame while it moves.
    world_->of(b).updateSingleAabb(&b.object);
    if (!b.trigger) bumpTree();
  }
  b.version = v;
  b.params = p;
  b.synced = true;
  return true;
}

void Physics::syncTransforms() {
  for (Collider* c : colliders_) sync(*c);
  fresh_.clear();
}

void Physics::syncFresh() {
  for (Collider* c : fresh_) sync(*c);
  fresh_.clear();
}

void Physics::step(Engine&, float dt) {
  if (!(dt > 0)) return;
  accumulator_ += dt;
  syncTransforms();  // queries made this frame see what moved since the last frame
  int n = 0;
  while (accumulator_ + 1e-6 >= static_cast<double>(kFixedStep)) {
    accumulator_ -= kFixedStep;
    if (++n > kMaxStepsPerFrame) {
      accumulator_ = 0;
      break;
    }
    simulateStep(n > 1);  // nothing ran since the sync above before the first
  }
}

void Physics::simulateStep() { simulateStep(true); }

void Physics::simulateStep(bool sync) {
  ++steps_;
  if (sync) syncTransforms();
  world_->broadphase.m_sets[0].optimizeIncremental(1);  // keeps the trees of moving proxies tight
  world_->triggerBroadphase.m_sets[0].optimizeIncremental(1);
  bumpTree();
  findTriggerContacts();
  for (Collider* c : colliders_) {
    c->body_->lastStep = c->body_->object.getWorldTransform();
    c->body_->hasLastStep = true;
  }
  dispatch();
}

void Physics::findTriggerContacts() {
  std::vector<Collider*>& found = world_->found;
  std::vector<World::Entry>& entries = world_->entries;
  btCollisionWorld& w = world_->world;
  // No callback runs while contacts are gathered, so whether a collider takes part is fixed.
  // The usable ones, hashed into a grid of ground cells, stand in for the broadphase tree: one
  // grid serves every trigger of the step.
  entries.clear();
  std::vector<const GameObject*>& owners = world_->owners;
  std::vector<unsigned>& stamps = world_->stamps;
  owners.clear();
  stamps.clear();
  World::Grid& grid = world_->grid;
  World::Grid& triggerGrid = world_->triggerGrid;
  grid.clear(colliders_.size());
  triggerGrid.clear(colliders_.size());
  for (Collider* c : colliders_) {
    PhysicsBody& b = *c->body_;
    const btBroadphaseProxy* proxy = b.object.getBroadphaseHandle();
    if (!proxy || !c->isUsable()) continue;
    const bool trigger = c->isTrigger && !b.controller;
    (trigger ? triggerGrid : grid).add(static_cast<unsigned>(entries.size()), proxy->m_aabbMin, proxy->m_aabbMax);
    World::Entry& e = entries.emplace_back();
    e.collider = c;
    e.object = &c->gameObject();
    e.id = b.id;
    e.trigger = trigger;
    world_->owners.push_back(e.object);
    world_->stamps.push_back(0);
    e.known = narrow::describe(b.shape.get(), b.object.getWorldTransform(), e.shape);
  }
  grid.build();
  triggerGrid.build();
  std::vector<World::Entry*>& near = world_->near;
  unsigned stamp = 0;
  for (size_t i = 0; i < entries.size(); ++i) {  // in the order of colliders_
    if (!entries[i].trigger) continue;
    Collider* t = entries[i].collider;
    const GameObject* owner = entries[i].object;
    PhysicsBody& b = *t->body_;
    found.clear();
    btVector3 mn, mx;
    b.shape->getAabb(b.object.getWorldTransform(), mn, mx);
    near.clear();
    ++stamp;
    // Parts of one object never meet. A trigger met earlier in this pass has already looked at
    // this pair (the tests are symmetric). Repeats and parts of the trigger's own object are
    // dropped without a branch, as the grid's misses are.
    std::vector<unsigned>& candidates = world_->candidates;
    candidates.clear();
    grid.visit(mn, mx, 0, candidates);
    triggerGrid.visit(mn, mx, static_cast<unsigned>(i + 1), candidates);
    near.resize(candidates.size());
    size_t kept = 0;
    for (unsigned index : candidates) {
      const bool fresh = (stamps[index] != stamp) & (owners[index] != owner);
      stamps[index] = stamp;
      near[kept] = &entries[index];
      kept += fresh;
    }
    near.resize(kept);
    // Each trigger meets the others in the order they entered the world.
    std::sort(near.begin(), near.end(), [](const World::Entry* x, const World::Entry* y) { return x->id < y->id; });
    const World::Entry& self = entries[i];
    for (World::Entry* e : near) {
      btCollisionObject* other = &e->collider->body_->object;
      if (self.known && e->known) {
        // Touching counts: allow for rounding at exactly meeting faces.
        if (narrow::overlaps(self.shape, e->shape, kTouching)) found.push_back(e->collider);
      } else {
        OverlapCollector cb(t, true, found);
        w.contactPairTest(&b.object, other, cb);
      }
    }
    // A trigger that moved farther than its own size since the last step is swept from there,
    // so that it cannot jump over a thin collider.
    if (b.hasLastStep) {
      const btTransform& from = b.lastStep;
      const btTransform& to = b.object.getWorldTransform();
      if ((to.getOrigin() - from.getOrigin()).length() > b.minExtent) {
        SweepCollector sweep(t, found);
        w.convexSweepTest(b.shape.get(), from, to, sweep);
        world_->triggers.convexSweepTest(b.shape.get(), from, to, sweep);
      }
    }
    for (Collider* o : found) {
      if (&o->gameObject() == &t->gameObject()) continue;  // (the sweep may have found one)
      unsigned long long key = pairKey(*t, *o);
      Contact* c = contacts_.find(key);
      if (!c) {
        contacts_.insert(key, Contact{t->ref<Collider>(), o->ref<Collider>(), steps_});
        events_.push_back(Event{EventType::Enter, {}, {}, key});
        events_.push_back(Event{EventType::Stay, {}, {}, key});
      } else if (c->seen != steps_) {
        c->seen = steps_;
        events_.push_back(Event{EventType::Stay, {}, {}, key});
      }
    }
  }
  std::vector<unsigned long long>& ended = world_->ended;
  ended.clear();
  contacts_.forEach([&](unsigned long long key, Contact& contact) {
    if (contact.seen != steps_) ended.push_back(key);
  });
  endContacts(ended);
}

void Physics::endContacts(std::vector<unsigned long long>& keys) {
  std::sort(keys.begin(), keys.end());  // exits go out in pair order
  for (unsigned long long key : keys) {
    Contact* c = contacts_.find(key);
    events_.push_back(Event{EventType::Exit, c->a, c->b, key});
    contacts_.erase(key);
  }
}

void Physics::dispatch() {
  if (dispatching_) return;  // the running loop picks up what callbacks queue
  dispatching_ = true;
  // Callbacks may queue more; the queue keeps its room from step to step.
  for (size_t next = 0; next < events_.size(); ++next) {
    Event e = std::move(events_[next]);
    deliver(e);
  }
  events_.clear();
  dispatching_ = false;
}

void Physics::deliver(const Event& e) {
  // Both kept alive while their callbacks run.
  std::shared_ptr<Collider> ha, hb;
  if (e.type == EventType::Exit) {
    ha = e.a.lock();
    hb = e.b.lock();
  } else {
    // A callback before this one may have ended the contact or switched a side off. A contact
    // whose enter could not be told never began: it gets no exit either.
    Contact* c = contacts_.find(e.key);
    if (!c) return;
    ha = c->a.lock();
    hb = c->b.lock();
  }
  Collider* a = ha.get();
  Collider* b = hb.get();
  if (!a || !b) return;
  if (e.type != EventType::Exit) {
    if (!a->isUsable() || !b->isUsable()) {
      if (e.type == EventType::Enter) contacts_.erase(e.key);
      return;
    }
  }
  auto send = [&](Collider& self, Collider& other) {
    // A copy: callbacks may add components. Reused, as deliveries never nest.
    scratch_.clear();
    for (const auto& comp : self.gameObject().components())
      if (comp->alive()) scratch_.push_back(comp.get());
    for (Component* comp : scratch_) {
      if (!comp->alive()) continue;
      switch (e.type) {
        case EventType::Enter: Scene::guarded(*comp, "onTriggerEnter", [&] { comp->onTriggerEnter(other); }); break;
        case EventType::Stay: Scene::guarded(*comp, "onTriggerStay", [&] { comp->onTriggerStay(other); }); break;
        case EventType::Exit: Scene::guarded(*comp, "onTriggerExit", [&] { comp->onTriggerExit(other); }); break;
      }
    }
  };
  send(*a, *b);
  send(*b, *a);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit, bool hitTriggers) {
  if (!origin.isFinite() || !direction.isFinite() || !std::isfinite(maxDistance) || maxDistance <= 0) return false;
  Vec3 d = direction.normalized();
  if (d.lengthSquared() == 0) return false;
  syncFresh();
  btVector3 from = toBt(origin), to = toBt(origin + d * maxDistance);
  ExactRay ray(from, to, hitTriggers);
  ray.cast(world_->broadphase);
  if (hitTriggers) ray.cast(world_->triggerBroadphase);
  RayCallback& cb = ray.result;
  if (!cb.hasHit()) return false;
  if (hit) {
    hit->collider = colliderOf(cb.m_collisionObject);
    hit->point = fromBt(cb.m_hitPointWorld);
    hit->normal = fromBt(cb.m_hitNormalWorld.normalized());
    hit->distance = cb.m_closestHitFraction * maxDistance;
  }
  return true;
}

std::vector<Collider*> Physics::overlapSphere(Vec3 center, float radius, bool includeTriggers) {
  std::vector<Collider*> out;
  if (!center.isFinite() || !std::isfinite(radius) || radius < 0) return out;
  syncFresh();
  btSphereShape shape(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  btTransform tr;
  tr.setIdentity();
  tr.setOrigin(toBt(center));
  probe.setWorldTransform(tr);
  OverlapQuery(world_->world, &probe, nullptr, includeTriggers, out).run();
  if (includeTriggers) OverlapQuery(world_->triggers, &probe, nullptr, true, out).run();
  return out;
}

}  // namespace fh
