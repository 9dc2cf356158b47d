#pragma once
// Internal: the Bullet side of a collider and of the world. Only engine/physics includes this.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wdeprecated-copy"
#include <btBulletCollisionCommon.h>
#pragma GCC diagnostic pop

#include <memory>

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
};

struct Physics::World {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btNullPairCache pairCache;  // contacts are queried, never cached by the broadphase
  btDbvtBroadphase broadphase{&pairCache};
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  World() { broadphase.m_deferedcollide = true; }  // moved proxies only update the tree
};

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }

// The collider behind a Bullet object (none for query-only objects).
inline Collider* colliderOf(const btCollisionObject* o) {
  return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

}  // namespace fh
