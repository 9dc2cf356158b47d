#pragma once
// Scene building blocks for the physics tests.
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "support/harness.h"

namespace fh::test {

// Records every contact callback its object receives.
class ContactLog : public Component {
public:
  struct Entry {
    std::string kind;  // enter, stay, exit
    std::string otherTag;
    long step;
  };
  std::vector<Entry> entries;
  std::vector<ControllerHit> hits;
  std::vector<std::string> hitTags;
  std::function<void(Collider&)> whenEntered;
  std::vector<Entry>* sink = nullptr;  // a copy of every entry, kept when the object is gone

  int count(const std::string& kind) const {
    int n = 0;
    for (auto& e : entries) n += e.kind == kind;
    return n;
  }
  void onTriggerEnter(Collider& o) override {
    record("enter", o);
    if (whenEntered) whenEntered(o);
  }
  void onTriggerStay(Collider& o) override { record("stay", o); }
  void onTriggerExit(Collider& o) override { record("exit", o); }
  void onControllerColliderHit(const ControllerHit& h) override {
    hits.push_back(h);
    hitTags.push_back(h.gameObject().tag());
  }

private:
  void record(const char* kind, Collider& o) {
    entries.push_back({kind, o.gameObject().tag(), Physics::instance().stepCount()});
    if (sink) sink->push_back(entries.back());
  }
};

inline GameObject* makeBox(TestWorld& w, const std::string& name, Vec3 pos, Vec3 size, const std::string& tag = "Untagged",
                           bool trigger = false, GameObject* parent = nullptr) {
  GameObject* o = w.create(name, parent).get();
  o->transform().setPosition(pos);
  o->setTag(tag);
  auto* c = o->addComponent<BoxCollider>();
  c->size = size;
  c->isTrigger = trigger;
  return o;
}

// A hero-sized controller (radius 0.5, height 2) whose feet are at `feet`.
inline CharacterController* makeController(TestWorld& w, const std::string& name, Vec3 feet, const std::string& tag = "Hero") {
  GameObject* o = w.create(name).get();
  o->setTag(tag);
  o->transform().setPosition(feet);
  auto* c = o->addComponent<CharacterController>();
  c->center = {0, 1, 0};
  return c;
}

}  // namespace fh::test
