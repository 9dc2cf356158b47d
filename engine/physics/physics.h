#pragma once
// The physics service: a collision world (no dynamics) stepped at a fixed 1/50 s in the
// physics phase of the frame. Each step moves colliders to their objects' transforms and
// reports trigger contacts (enter, stay, exit). Queries: raycast, overlap sphere.
// Timing rules and contact semantics: engine/physics/README.md.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/pair_table.h"

namespace fh {

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

class Physics : public System {
public:
  static constexpr float kFixedStep = 1.0f / 50.0f;
  static constexpr int kMaxStepsPerFrame = 8;  // the rest of a long frame is dropped

  explicit Physics(Engine& engine);
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The service of the running engine.
  static Physics& instance();

  // Frame phase: catches up with frame time in fixed steps.
  void step(Engine& engine, float dt) override;
  // One fixed step now (tests, benchmarks).
  void simulateStep();
  // Moves every collider whose object moved (or whose fields changed) to its new place.
  void syncTransforms();

  // Closest solid collider along a ray (triggers too when hitTriggers).
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr, bool hitTriggers = false);
  // Colliders overlapping a sphere, each once.
  std::vector<Collider*> overlapSphere(Vec3 center, float radius, bool includeTriggers = true);

  long stepCount() const { return steps_; }
  size_t colliderCount() const { return colliders_.size(); }
  size_t contactCount() const { return contacts_.size(); }

  struct World;  // Bullet objects (physics.cpp)

private:
  friend class Collider;
  friend class CharacterController;

  enum class EventType { Enter, Stay, Exit };
  struct Event {
    EventType type;
    Ref<Collider> a, b;  // exits only: the others find theirs in the contact
    unsigned long long key;
  };
  struct Contact {
    Ref<Collider> a, b;  // a is the trigger
    long seen = 0;       // step in which it was last found
  };

  void simulateStep(bool sync);
  void bumpTree();
  void add(Collider& c);
  void remove(Collider& c);
  bool sync(Collider& c);  // true when it moved
  void syncFresh();        // colliders added since the last sync (their fields are often set just after)
  void findTriggerContacts();
  void endContacts(std::vector<unsigned long long>& keys);  // queues their exits, in key order
  void dispatch();
  void deliver(const Event& e);
  static unsigned long long pairKey(const Collider& a, const Collider& b);

  Engine& engine_;
  std::unique_ptr<World> world_;
  std::vector<Collider*> colliders_;
  std::vector<Collider*> fresh_;
  PairTable<Contact> contacts_;
  std::vector<Event> events_;  // delivered in order by dispatch()
  std::vector<Component*> scratch_;  // components of the object being told about a contact
  bool dispatching_ = false;
  double accumulator_ = 0;
  long steps_ = 0;
  unsigned nextId_ = 1;
  unsigned long treeVersion_ = 0;  // changes whenever the solid colliders' tree may have (bumpTree)
};

}  // namespace fh
