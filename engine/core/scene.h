#pragma once
// The scene: every live object, and the lifecycle bookkeeping (first starts, frame updates,
// named delayed calls, end-of-frame destruction).
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace fh {

class Scene {
public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene of the running engine.
  static Scene& current();
  static void makeCurrent(Scene* s);

  // Top-level objects live under an invisible root.
  GameObject& root() { return *root_; }
  std::vector<GameObject*> rootObjects() const;

  GameObject* find(std::string_view nameOrPath) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;

  // Frame steps, called by the engine in this order. The clock moves first, so that a call
  // scheduled during the frame's updates counts its delay from this frame's time.
  void advanceClock(double now) { now_ = now; }
  void runStarts();
  void runUpdates();
  void runInvokes();
  void flushDestroyed();

  // Destroys every top-level object that was not kept with dontDestroyOnLoad (at the end of the frame).
  void clearNonPersistent();
  // Tears everything down at once (engine shutdown, test teardown).
  void clearAll();

  size_t objectCount() const;
  size_t pendingInvokeCount() const { return invokeHeap_.size(); }
  double now() const { return now_; }

  // --- used by GameObject and Component ---
  void attach(GameObject& obj, GameObject* parent);  // a newly made object joins the scene
  void activate(GameObject& obj);            // obj became active in the hierarchy
  void deactivate(GameObject& obj);          // obj stopped being active in the hierarchy
  void componentAdded(Component& c);
  void refreshComponent(Component& c);       // enabled flag or activity changed
  void destroyObject(GameObject& obj, float delay);
  void destroyComponent(Component& c);
  void schedule(Component& c, const std::string& handler, float delay, float period);
  void cancel(Component& c, const std::string* handler);

  // Runs a callback of a component, logging (not propagating) any exception.
  template <class F>
  static void guarded(Component& c, const char* what, F&& f);
  static void reportException(Component& c, const char* what, const char* message);

private:
  void callCreated(Component& c);
  void setLive(Component& c, bool live);
  void addToUpdates(Component& c);
  void removeFromUpdates(Component& c);
  void forget(Component& c);  // the component is being torn down: drop every list entry
  void collectSubtree(GameObject& obj, std::vector<GameObject*>& out);

  std::shared_ptr<GameObject> root_;
  std::vector<Component*> pendingStarts_;
  std::vector<Component*> updates_;
  bool updatesDirty_ = false;
  std::vector<std::weak_ptr<GameObject>> pendingObjects_;
  std::vector<std::weak_ptr<Component>> pendingComponents_;
  struct DelayedDestroy {
    std::weak_ptr<GameObject> obj;
    double due;
  };
  std::vector<DelayedDestroy> delayedDestroys_;

  struct InvokeOrder {
    bool operator()(const std::shared_ptr<Component::Invocation>& a, const std::shared_ptr<Component::Invocation>& b) const;
  };
  std::priority_queue<std::shared_ptr<Component::Invocation>, std::vector<std::shared_ptr<Component::Invocation>>, InvokeOrder> invokeHeap_;
  unsigned long long invokeSeq_ = 0;
  double now_ = 0;
};

struct Component::Invocation {
  std::weak_ptr<Component> owner;
  std::string handler;
  double due = 0;
  float period = -1;  // below 0: once
  unsigned long long seq = 0;
  bool cancelled = false;
};

template <class F>
void Scene::guarded(Component& c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    reportException(c, what, e.what());
  } catch (...) {
    reportException(c, what, "unknown exception");
  }
}

}  // namespace fh
