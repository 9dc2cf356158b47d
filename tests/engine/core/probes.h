#pragma once
// Components that record their callbacks, shared by the core tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace fh::test {

// Every callback appends "<object>.<callback>" to one journal.
std::vector<std::string>& journal();

class Probe : public Component {
  FH_COMPONENT(Probe, Component)
public:
  int hp = 0;
  float speed = 0;
  std::string label;
  bool flag = false;
  Vec3 offset;
  Ref<GameObject> target;
  Ref<Probe> buddy;
  std::vector<int> numbers;
  int updates = 0;
  int lastInt = -1;
  std::string lastString;
  std::function<void(Probe&)> onUpdate;  // test hook

  void onCreated() override { note("created"); }
  void onEnabled() override { note("enabled"); }
  void onDisabled() override { note("disabled"); }
  void start() override { note("start"); }
  void update() override {
    if (updates++ == 0) note("update");
    if (onUpdate) onUpdate(*this);
  }
  void onDestroyed() override { note("destroyed"); }

  void onInvokeTick() { note("tick"); }
  void onInvokeOnce() { note("once"); }
  void onAtk(int v) {
    lastInt = v;
    note("onAtk");
  }
  void onSay(std::string s) { lastString = std::move(s); }
  void onThrow() { throw std::runtime_error("boom"); }

  static void reflect(Reflect<Probe>& r);

private:
  void note(const char* what) { journal().push_back(gameObject().name() + "." + what); }
};

// A second class publishing a handler of the same name as Probe.
class Echo : public Component {
  FH_COMPONENT(Echo, Component)
public:
  int atks = 0;
  void onAtk() { ++atks; }
  static void reflect(Reflect<Echo>& r) { r.handler("onAtk", &Echo::onAtk).readable("atks", [](const Echo& e) { return e.atks; }); }
};

// A derived class inherits its base's fields and handlers.
class LoudProbe : public Probe {
  FH_COMPONENT(LoudProbe, Probe)
public:
  int volume = 1;
  static void reflect(Reflect<LoudProbe>& r) { r.field("volume", &LoudProbe::volume); }
};

}  // namespace fh::test
