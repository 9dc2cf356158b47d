#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/body.h"

namespace fh {

FH_REGISTER_COMPONENT(CharacterController)

namespace {

constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 3;

// Colliders on the controller's own object never block it (a character's body collider).
bool blocks(const btBroadphaseProxy* proxy, const Collider* self) {
  Collider* c = colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  return c && c != self && !c->isTrigger && c->isUsable() && &c->gameObject() != &self->gameObject();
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

// How far the capsule must move to leave what it overlaps (deepest contact per collider).
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  const Collider* self;
  const btCollisionObject* selfObject;
  struct Touch {
    Collider* collider;
    btVector3 normal;  // out of the other collider, towards the controller
    btVector3 point;
    btScalar depth;    // positive
  };
  std::vector<Touch> touches;
  PenetrationCallback(const Collider* s, const btCollisionObject* o) : self(s), selfObject(o) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return blocks(proxy, self); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    btScalar depth = -cp.getDistance();
    if (depth <= 1e-4f) return 0;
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
  std::vector<Touched> touched;
  bool grounded = false;

  auto place = [&](const btVector3& p) {
    tr.setOrigin(p);
    b.object.setWorldTransform(tr);
  };

  // Leave whatever the capsule was pushed into (a door swinging into it, another controller).
  for (int i = 0; i < kRecoverIterations; ++i) {
    PenetrationCallback pen(this, &b.object);
    world.contactTest(&b.object, pen);
    if (pen.touches.empty()) break;
    btVector3 push(0, 0, 0);
    for (auto& t : pen.touches) {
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
    SweepCallback sweep(this, pos, pos + rem);
    world.convexSweepTest(b.shape.get(), from, to, sweep);
    if (!sweep.hasHit()) {
      pos += rem;
      break;
    }
    btVector3 n = sweep.m_hitNormalWorld.normalized();
    btScalar reach = sweep.m_closestHitFraction * len;
    // Up to the contact, then back out to keep a gap of skinWidth; straight up from ground, so
    // that standing on a slope does not creep down it.
    pos += dir * reach;
    if (n.y() > groundCos) pos += btVector3(0, skin / n.y(), 0);
    else pos += n * skin;
    if (Collider* c = colliderOf(sweep.m_hitCollisionObject)) remember(touched, c, fromBt(sweep.m_hitPointWorld), fromBt(n));
    if (n.y() > groundCos) grounded = true;
    rem -= dir * reach;
    // On walkable ground what is left of a fall stops: characters do not slide down slopes.
    if (n.y() > groundCos && rem.y() < 0) rem.setY(0);
    btScalar into = rem.dot(n);
    if (into < 0) rem -= n * into;  // slide: drop the part that goes into the surface
  }
  place(pos);
  world.updateSingleAabb(&b.object);

  grounded_ = grounded;
  btVector3 moved = pos - start;
  float dt = Engine::exists() ? Engine::current().deltaTime() : 0.0f;
  velocity_ = dt > 0 ? fromBt(moved) / dt : Vec3{};
  if (moved.length2() > 0) {
    Transform& t = transform();
    t.setPosition(t.position() + fromBt(moved));
    b.version = t.version();
  }

  for (auto& t : touched) {
    Collider* c = t.collider.get();
    if (!c || !alive()) continue;
    ControllerHit hit{this, c, t.point, t.normal, moveDir, moveLength};
    for (Component* comp : gameObject().getComponents<Component>()) {
      if (!comp->alive()) continue;
      Scene::guarded(*comp, "onControllerColliderHit", [&] { comp->onControllerColliderHit(hit); });
    }
  }
}

}  // namespace fh
