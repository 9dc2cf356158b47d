/*
 * Turns collider components into shape descriptions and ties them to the physics world while
 * enabled. Enabling hands the collider to Physics, whose sync reads shapeParams() and isTrigger,
 * compares them with what it last applied and rebuilds or moves the body, so changed fields need
 * no notification.
 */
#include "engine/physics/collider.h"

#include "engine/core/engine.h"
#include "engine/physics/body.h"

namespace fh {

FH_REGISTER_COMPONENT(Collider)
FH_REGISTER_COMPONENT(BoxCollider)
FH_REGISTER_COMPONENT(SphereCollider)
FH_REGISTER_COMPONENT(CapsuleCollider)
FH_REGISTER_COMPONENT(Rigidbody)

Collider::Collider() = default;

Collider::~Collider() {
  // Physics keeps raw pointers to its colliders, so this one must leave before its memory goes;
  // physics is already null after onDisabled or once Physics is destroyed.
  if (body_ && body_->physics) body_->physics->remove(*this);
}

void Collider::reflect(Reflect<Collider>& r) {
  r.field("isTrigger", &Collider::isTrigger)
      .field("center", &Collider::center)
      .readable("enabled", [](const Collider& c) { return c.enabled(); });
}

void Collider::onEnabled() { Physics::instance().add(*this); }

void Collider::onDisabled() {
  // body_ itself stays, and a later onEnabled reuses it.
  if (body_ && body_->physics) body_->physics->remove(*this);
}

bool Collider::isUsable() const {
  // The object's isDestroying() covers its ancestors too.
  return body_ && body_->physics && isActiveAndEnabled() && !isDestroying() && !gameObject().isDestroying();
}

Bounds Collider::bounds() const {
  // Placement is that of the last sync, not of a later move.
  if (!body_ || !body_->physics || !body_->shape) return {};
  btVector3 mn, mx;
  body_->shape->getAabb(body_->object.getWorldTransform(), mn, mx);
  return {fromBt(mn), fromBt(mx)};
}

ShapeParams BoxCollider::shapeParams() const {
  ShapeParams p;
  p.kind = ShapeParams::Kind::Box;
  p.center = center;
  p.size = size;
  return p;
}

void BoxCollider::reflect(Reflect<BoxCollider>& r) { r.field("size", &BoxCollider::size); }

ShapeParams SphereCollider::shapeParams() const {
  ShapeParams p;
  p.kind = ShapeParams::Kind::Sphere;
  p.center = center;
  // Sync scales this by the largest absolute axis scale: 0.5 under (1, 2, 3) becomes 1.5.
  p.radius = radius;
  return p;
}

void SphereCollider::reflect(Reflect<SphereCollider>& r) { r.field("radius", &SphereCollider::radius); }

ShapeParams CapsuleCollider::shapeParams() const {
  ShapeParams p;
  p.kind = ShapeParams::Kind::Capsule;
  p.center = center;
  p.radius = radius;
  p.height = height;
  // Passed on unchecked; sync clamps it to 0..2.
  p.direction = direction;
  return p;
}

void CapsuleCollider::reflect(Reflect<CapsuleCollider>& r) {
  r.field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

void Rigidbody::reflect(Reflect<Rigidbody>& r) {
  r.field("isKinematic", &Rigidbody::isKinematic).field("useGravity", &Rigidbody::useGravity).field("mass", &Rigidbody::mass);
}

}  // namespace fh
