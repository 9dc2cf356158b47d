/*
 * Supplies the demo's two components and the function that instantiates its template. One
 * component turns its object every frame; the other drives itself by timed calls, making copies
 * until its stop call ends the repetition. Both publish their fields through reflect.
 */
#include "app/demo/DemoScene.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/reflect.h"

namespace fh::app {

// Turns its object about its own up axis.
class DemoSpinner : public Component {
  FH_COMPONENT(DemoSpinner, Component)
public:
  float degreesPerSecond = 90;
  // Scaled by the frame time, so the speed does not depend on the frame rate: at 90 degrees a
  // second a 0.1 s frame turns 9 degrees.
  void update() override { transform().rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }
  static void reflect(Reflect<DemoSpinner>& r) { r.field("degreesPerSecond", &DemoSpinner::degreesPerSecond); }
};
FH_REGISTER_COMPONENT(DemoSpinner)

// Spawns short-lived copies of a template on a repeating call, and stops after a delayed call.
class DemoSpawner : public Component {
  FH_COMPONENT(DemoSpawner, Component)
public:
  std::string spawnTemplate;
  float period = 0.5f;
  float stopAfter = 6;
  Ref<GameObject> doomed;  // destroyed by the delayed call
  int spawned = 0;

  void start() override {
    // Timed calls go by name: these strings must match the handlers registered in reflect.
    invokeRepeating("onInvokeSpawn", 0.1f, period);
    invoke("onInvokeStop", stopAfter);
  }
  void onInvokeSpawn() {
    auto copy = Prefab::instantiate(spawnTemplate, &gameObject());
    // A failed copy is not counted, and the next repeat tries again.
    if (!copy) return;
    // x steps through -2, -1, 0, 1, 2 and starts over, as spawned % 5 goes from 0 to 4.
    copy->transform().setLocalPosition({static_cast<float>(spawned % 5) - 2.0f, 0, 2});
    GameObject::destroy(copy, 1.2f);
    ++spawned;
  }
  void onInvokeStop() {
    cancelInvoke("onInvokeSpawn");
    GameObject::destroy(doomed);
    log().info("demo: spawned {} objects, stopped spawning", spawned);
  }
  static void reflect(Reflect<DemoSpawner>& r) {
    r.field("spawnTemplate", &DemoSpawner::spawnTemplate)
        .field("period", &DemoSpawner::period)
        .field("stopAfter", &DemoSpawner::stopAfter)
        .field("doomed", &DemoSpawner::doomed)
        .readable("spawned", [](const DemoSpawner& s) { return s.spawned; })
        .handler("onInvokeSpawn", &DemoSpawner::onInvokeSpawn)
        .handler("onInvokeStop", &DemoSpawner::onInvokeStop);
  }
};
FH_REGISTER_COMPONENT(DemoSpawner)

bool buildDemoScene() { return static_cast<bool>(Prefab::instantiate(kDemoScenePath)); }

}  // namespace fh::app
