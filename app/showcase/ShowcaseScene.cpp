/*
 * Small components that animate a prefab scene, and the function that instantiates it. Each class
 * lists its fields in reflect() and registers itself, so prefab data can name it and set its
 * values. The moving ones work out their pose from Time in update(), two of them relative to a
 * rest pose taken in start(). The others do nothing per frame: start() books a repeating call by
 * handler name, and that name must also be listed in reflect().
 */
#include "app/showcase/ShowcaseScene.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/prefab.h"
#include "engine/core/reflect.h"
#include "engine/render/MeshRenderer.h"

namespace fh::app {

// Turns its object about one of its own axes.
class ShowcaseTurner : public Component {
  FH_COMPONENT(ShowcaseTurner, Component)
public:
  float degreesPerSecond = 45;
  Vec3 axis{0, 1, 0};
  // Scaled by frame time, so the rate doesn't depend on frame rate: 45 degrees per second at 1/60
  // s is 0.75 degrees a frame. The length of axis counts too: {0, 2, 0} would turn twice as fast.
  void update() override { transform().rotate(axis * (degreesPerSecond * Time::deltaTime())); }
  static void reflect(Reflect<ShowcaseTurner>& r) {
    r.field("degreesPerSecond", &ShowcaseTurner::degreesPerSecond).field("axis", &ShowcaseTurner::axis);
  }
};
FH_REGISTER_COMPONENT(ShowcaseTurner)

// Floats its object up and down.
class ShowcaseBob : public Component {
  FH_COMPONENT(ShowcaseBob, Component)
public:
  float height = 0.2f;
  float speed = 1;
  void start() override { base_ = transform().localPosition(); }
  void update() override {
    // The factors 2 and 0.5 cancel, so speed counts half cycles per second: at speed 1 the top is
    // reached at 0.5 s and a full cycle takes 2 s.
    float y = height * std::sin(Time::time() * speed * 2 * kPi * 0.5f);
    // Offsets from the position saved in start(), not from the last frame's, so no error builds
    // up. A local position set elsewhere after start() is overwritten.
    transform().setLocalPosition(base_ + Vec3{0, y, 0});
  }
  static void reflect(Reflect<ShowcaseBob>& r) { r.field("height", &ShowcaseBob::height).field("speed", &ShowcaseBob::speed); }

private:
  Vec3 base_;
};
FH_REGISTER_COMPONENT(ShowcaseBob)

// Swings one child part (found by path) back and forth: parts of a model move one by one.
class ShowcaseSwing : public Component {
  FH_COMPONENT(ShowcaseSwing, Component)
public:
  std::string part;
  Vec3 axis{1, 0, 0};
  float amplitude = 30;
  float speed = 2;
  void start() override {
    // If no child matches the path, target_ stays empty and update() returns at once.
    if (Transform* t = transform().find(part)) {
      target_ = t->gameObject().ref();
      base_ = t->localRotation();
    }
  }
  void update() override {
    if (!target_) return;
    // Here speed is in radians per second, unlike in ShowcaseBob: 2 gives one full swing in about
    // 3.14 s.
    float a = amplitude * std::sin(Time::time() * speed);
    target_->transform().setLocalRotation(base_ * Quat::euler(axis * a));
  }
  static void reflect(Reflect<ShowcaseSwing>& r) {
    r.field("part", &ShowcaseSwing::part)
        .field("axis", &ShowcaseSwing::axis)
        .field("amplitude", &ShowcaseSwing::amplitude)
        .field("speed", &ShowcaseSwing::speed);
  }

private:
  Ref<GameObject> target_;
  Quat base_;
};
FH_REGISTER_COMPONENT(ShowcaseSwing)

// Swaps the material of its object's renderer on a repeating call: the whole model re-dresses.
class ShowcaseSkinCycler : public Component {
  FH_COMPONENT(ShowcaseSkinCycler, Component)
public:
  std::vector<std::string> materials;
  float period = 3;
  void start() override {
    // With fewer than two materials there is nothing to swap, so no call is booked. The first swap
    // comes after one full period.
    if (materials.size() > 1) invokeRepeating("onInvokeNextSkin", period, period);
  }
  void onInvokeNextSkin() {
    auto* r = gameObject().getComponent<MeshRenderer>();
    if (!r || materials.empty()) return;
    // Steps before it sets, so the first call applies materials[1], and three entries run 1, 2, 0,
    // 1. The empty check above also keeps this from dividing by zero.
    index_ = (index_ + 1) % materials.size();
    r->setMaterial(materials[index_]);
  }
  static void reflect(Reflect<ShowcaseSkinCycler>& r) {
    r.field("materials", &ShowcaseSkinCycler::materials)
        .field("period", &ShowcaseSkinCycler::period)
        .handler("onInvokeNextSkin", &ShowcaseSkinCycler::onInvokeNextSkin);
  }

private:
  size_t index_ = 0;
};
FH_REGISTER_COMPONENT(ShowcaseSkinCycler)

// Sends a handler name to its object on a repeating call (the chime that goes with each burst).
class ShowcaseRepeat : public Component {
  FH_COMPONENT(ShowcaseRepeat, Component)
public:
  std::string handler = "play";
  float firstDelay = 0;
  float period = 1;
  void start() override { invokeRepeating("onInvokeRepeat", firstDelay, period); }
  // The name is looked up when the message is sent, so a change to handler takes effect on the
  // next call.
  void onInvokeRepeat() { gameObject().sendMessage(handler); }
  static void reflect(Reflect<ShowcaseRepeat>& r) {
    r.field("handler", &ShowcaseRepeat::handler)
        .field("firstDelay", &ShowcaseRepeat::firstDelay)
        .field("period", &ShowcaseRepeat::period)
        .handler("onInvokeRepeat", &ShowcaseRepeat::onInvokeRepeat);
  }
};
FH_REGISTER_COMPONENT(ShowcaseRepeat)

bool buildShowcaseScene() { return static_cast<bool>(Prefab::instantiate(kShowcaseScenePath)); }

}  // namespace fh::app
