#pragma once
// Colliders: box, sphere and capsule volumes on scene objects, solid or trigger. They follow
// their objects' world transforms (scale included) at every physics step. See README.md.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace fh {

class Physics;
struct PhysicsBody;

// World-aligned box.
struct Bounds {
  Vec3 min, max;
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  bool contains(Vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
};

// The volume a collider describes, before its object's transform is applied.
struct ShapeParams {
  enum class Kind { Box, Sphere, Capsule, Controller };
  Kind kind = Kind::Box;
  Vec3 center{};
  Vec3 size{1, 1, 1};  // box: full size
  float radius = 0.5f;
  float height = 2.0f;  // capsule: end to end, caps included
  int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
  bool operator==(const ShapeParams&) const = default;
};

class Collider : public Component {
  FH_COMPONENT(Collider, Component)
public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;
  Vec3 center{};  // in the object's local space

  // Takes part in physics right now: enabled, object active, neither it nor its object (or an
  // ancestor) is being destroyed. Queries and contacts skip colliders that are not.
  bool isUsable() const;
  // World bounding box (of the current transform; zero box when not in the world).
  Bounds bounds() const;

  virtual ShapeParams shapeParams() const = 0;

  void onEnabled() override;
  void onDisabled() override;

  static void reflect(Reflect<Collider>& r);

private:
  friend class Physics;
  friend class CharacterController;
  std::unique_ptr<PhysicsBody> body_;
};

class BoxCollider : public Collider {
  FH_COMPONENT(BoxCollider, Collider)
public:
  Vec3 size{1, 1, 1};
  ShapeParams shapeParams() const override;
  static void reflect(Reflect<BoxCollider>& r);
};

class SphereCollider : public Collider {
  FH_COMPONENT(SphereCollider, Collider)
public:
  float radius = 0.5f;
  ShapeParams shapeParams() const override;
  static void reflect(Reflect<SphereCollider>& r);
};

class CapsuleCollider : public Collider {
  FH_COMPONENT(CapsuleCollider, Collider)
public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end
  int direction = 1;    // 0 x, 1 y, 2 z
  ShapeParams shapeParams() const override;
  static void reflect(Reflect<CapsuleCollider>& r);
};

// Marks an object as a moving body. The collision world has no dynamics, so it carries no
// behaviour; code removes it together with a dead enemy's collider.
class Rigidbody : public Component {
  FH_COMPONENT(Rigidbody, Component)
public:
  bool isKinematic = true;
  bool useGravity = false;
  float mass = 1.0f;
  static void reflect(Reflect<Rigidbody>& r);
};

}  // namespace fh
