/*
 * Keeps the tree of game objects under a hidden root and drives their components from creation
 * through updates to destruction. Activity changes pass through setLive, which feeds a start
 * queue; runStarts moves its entries on to the list that runUpdates walks. Delayed calls wait in a
 * heap ordered by due time. Destruction is only noted when it is asked for and carried out by
 * flushDestroyed. Because callbacks can change these lists while they are walked, entries are
 * nulled, flagged or copied instead of being erased under a running loop.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/log.h"

namespace fh {

namespace {
// The first scene built while this is null claims it; makeCurrent replaces it without any check.
Scene* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-6;
}

Scene::Scene() : root_(std::make_shared<GameObject>("<root>")) {
  root_->scene_ = this;
  root_->activeInHierarchy_ = true;
  if (!g_current) g_current = this;
}

Scene::~Scene() {
  // Runs before g_current is reset, so destruction callbacks that ask for the current scene can
  // still reach this one.
  clearAll();
  if (g_current == this) g_current = nullptr;
}

Scene& Scene::current() {
  if (!g_current) {
    // A scene always exists for code that runs outside an engine (tools, simple tests).
    static Scene fallback;
    // Building the static already claims a null g_current; the assignment matters on later calls,
    // after the pointer was set back to null.
    g_current = &fallback;
  }
  return *g_current;
}

void Scene::makeCurrent(Scene* s) { g_current = s; }

std::vector<GameObject*> Scene::rootObjects() const {
  std::vector<GameObject*> out;
  for (auto& c : root_->children_) out.push_back(c.get());
  return out;
}

namespace {
// Depth first: an object is tested before its children, and its whole subtree before the next
// sibling. A dead or inactive object hides everything below it.
GameObject* findByName(GameObject& obj, std::string_view name) {
  for (auto& c : obj.children()) {
    if (!c->alive() || !c->activeInHierarchy()) continue;
    if (c->name() == name) return c.get();
    if (GameObject* r = findByName(*c, name)) return r;
  }
  return nullptr;
}

// Works in two modes: with first set it stops at the first match and all may be null; with first
// null it collects every match into all, including matches nested below other matches.
void findTagged(GameObject& obj, std::string_view tag, std::vector<GameObject*>* all, GameObject** first) {
  for (auto& c : obj.children()) {
    if (!c->alive() || !c->activeInHierarchy()) continue;
    if (c->compareTag(tag)) {
      if (first) {
        *first = c.get();
        return;
      }
      all->push_back(c.get());
    }
    findTagged(*c, tag, all, first);
    if (first && *first) return;
  }
}
}  // namespace

GameObject* Scene::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    // A leading slash is optional: "/A/B" and "A/B" both look up "A/B" from the root.
    std::string_view p = nameOrPath;
    if (!p.empty() && p.front() == '/') p.remove_prefix(1);
    GameObject* o = root_->findChild(p);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  return findByName(*root_, nameOrPath);
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  GameObject* first = nullptr;
  findTagged(*root_, tag, nullptr, &first);
  return first;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  findTagged(*root_, tag, &out, nullptr);
  return out;
}

// Walks with its own stack instead of recursion. Inactive objects count, the root itself does not.
size_t Scene::objectCount() const {
  size_t n = 0;
  std::vector<GameObject*> stack{root_.get()};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->children_) {
      ++n;
      stack.push_back(c.get());
    }
  }
  return n;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Scene::reportException(Component& c, const char* what, const char* message) {
  log().error("exception in {}.{} on '{}': {}", c.className(), what, c.owner_ ? c.owner_->name() : "?", message);
}

namespace {
// The setter comes in from attach as a function pointer, so the write to scene_ is made with a
// Scene member's access rights.
void setSceneRecursive(GameObject& obj, Scene* scene, void (*set)(GameObject&, Scene*)) {
  set(obj, scene);
  for (auto& c : obj.children()) setSceneRecursive(*c, scene, set);
}
}  // namespace

void Scene::attach(GameObject& obj, GameObject* parent) {
  GameObject* p = parent ? parent : root_.get();
  setSceneRecursive(obj, this, [](GameObject& o, Scene* s) { o.scene_ = s; });
  obj.parent_ = p;
  obj.transform_.invalidateWorld();
  // shared_from_this needs obj to be held by a shared_ptr already.
  p->children_.push_back(obj.shared_from_this());
  obj.subtreeChanged();
  // Cleared first, so that the refresh works out activity from an inactive start.
  obj.activeInHierarchy_ = false;
  obj.refreshActiveInHierarchy();
}

void Scene::callCreated(Component& c) {
  if (c.created_) return;
  // Set before the callback, so that a callback which leads back here does not run a second time.
  c.created_ = true;
  guarded(c, "onCreated", [&] { c.onCreated(); });
}

void Scene::setLive(Component& c, bool live) {
  if (c.live_ == live) return;
  // Set before the callbacks, so a nested call with the same value returns at once and one with
  // the opposite value takes effect.
  c.live_ = live;
  if (live) {
    guarded(c, "onEnabled", [&] { c.onEnabled(); });
    if (!c.live_) return;  // disabled itself
    // A component that has not started waits for runStarts, which puts it on the update list.
    // startQueued_ prevents a second entry when it is switched off and on again before that.
    if (!c.started_) {
      if (!c.startQueued_) {
        c.startQueued_ = true;
        pendingStarts_.push_back(&c);
      }
    } else {
      addToUpdates(c);
    }
  } else {
    removeFromUpdates(c);
    guarded(c, "onDisabled", [&] { c.onDisabled(); });
  }
}

void Scene::addToUpdates(Component& c) {
  if (c.updateIndex_ >= 0) return;
  // updateIndex_ is the component's slot in updates_, or negative when it has none.
  c.updateIndex_ = static_cast<int>(updates_.size());
  updates_.push_back(&c);
}

void Scene::removeFromUpdates(Component& c) {
  if (c.updateIndex_ < 0) return;
  // The slot is emptied, not erased: erasing would shift the slots that other components remember
  // and disturb a running runUpdates, which closes the gaps afterwards.
  updates_[c.updateIndex_] = nullptr;
  c.updateIndex_ = -1;
  updatesDirty_ = true;
}

void Scene::activate(GameObject& obj) {
  obj.activeInHierarchy_ = true;
  obj.subtreeChanged();
  // Created callbacks first for the whole object, then enabled callbacks, then the children.
  auto comps = obj.components_;
  // Walks a copy, since callbacks may add or remove components. Each component gets created and
  // then enabled before the next is looked at, and the checks are repeated because either callback
  // can deactivate the object.
  for (auto& c : comps) {
    if (!c->alive() || !obj.activeInHierarchy_) continue;
    callCreated(*c);
    if (c->enabled_ && obj.activeInHierarchy_ && c->alive()) setLive(*c, true);
  }
  auto kids = obj.children_;
  for (auto& k : kids)
    if (k->parent_ == &obj && obj.activeInHierarchy_) k->refreshActiveInHierarchy();
}

void Scene::deactivate(GameObject& obj) {
  obj.activeInHierarchy_ = false;
  obj.subtreeChanged();
  auto comps = obj.components_;
  for (auto& c : comps) setLive(*c, false);
  auto kids = obj.children_;
  for (auto& k : kids)
    if (k->parent_ == &obj) k->refreshActiveInHierarchy();
}

void Scene::componentAdded(Component& c) {
  GameObject& obj = *c.owner_;
  // On an inactive object nothing runs yet; activate does it later.
  if (!obj.activeInHierarchy_) return;
  callCreated(c);
  if (c.enabled_ && obj.activeInHierarchy_ && c.alive()) setLive(c, true);
}

void Scene::refreshComponent(Component& c) {
  if (!c.alive() || !c.owner_) return;
  bool should = c.enabled_ && c.owner_->activeInHierarchy_;
  if (should) callCreated(c);
  // The conditions are tested again, because onCreated may have disabled the component or its
  // object.
  setLive(c, should && c.enabled_ && c.owner_->activeInHierarchy_);
}

void Scene::runStarts() {
  // Components made live by a start run their own start in the same pass.
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Component* c = pendingStarts_[i];
    if (!c) continue;
    // Cleared even when the entry is then skipped: a component disabled before its start leaves
    // the queue here, and setLive queues it again once it is enabled.
    c->startQueued_ = false;
    if (!c->alive() || !c->live_ || c->started_) continue;
    c->started_ = true;
    guarded(*c, "start", [&] { c->start(); });
    if (c->alive() && c->live_) addToUpdates(*c);
  }
  pendingStarts_.clear();
}

void Scene::runUpdates() {
  // Taken before the loop, so components added by an update wait for the next call.
  size_t n = updates_.size();
  for (size_t i = 0; i < n && i < updates_.size(); ++i) {
    Component* c = updates_[i];
    if (!c) continue;
    guarded(*c, "update", [&] { c->update(); });
  }
  if (updatesDirty_) {
    // Closes the gaps: [A, null, C] becomes [A, C], C's updateIndex_ goes from 2 to 1 and the size
    // from 3 to 2.
    size_t w = 0;
    for (size_t i = 0; i < updates_.size(); ++i) {
      if (!updates_[i]) continue;
      updates_[w] = updates_[i];
      updates_[w]->updateIndex_ = static_cast<int>(w);
      ++w;
    }
    updates_.resize(w);
    updatesDirty_ = false;
  }
}

bool Scene::InvokeOrder::operator()(const std::shared_ptr<Component::Invocation>& a,
                                    const std::shared_ptr<Component::Invocation>& b) const {
  // priority_queue keeps the greatest on top, so the comparison is reversed to bring up the
  // earliest due time. Equal times go by seq: 5 runs before 6.
  if (a->due != b->due) return a->due > b->due;
  return a->seq > b->seq;
}

void Scene::schedule(Component& c, const std::string& handler, float delay, float period) {
  if (!c.alive()) return;
  auto inv = std::make_shared<Component::Invocation>();
  inv->owner = c.shared_from_this();
  inv->handler = handler;
  inv->due = now_ + std::max(0.0f, delay);
  inv->period = period;
  inv->seq = ++invokeSeq_;
  // The component's list and the heap share one Invocation, so a cancelled flag set through the
  // list is seen by runInvokes.
  c.invocations_.push_back(inv);
  invokeHeap_.push(inv);
}

void Scene::cancel(Component& c, const std::string* handler) {
  auto& list = c.invocations_;
  // An entry cannot be taken from the middle of the heap, so a cancelled one stays there, still
  // counted by pendingInvokeCount, until it reaches the top.
  for (auto& inv : list)
    if (!handler || inv->handler == *handler) inv->cancelled = true;
  list.erase(std::remove_if(list.begin(), list.end(), [](auto& i) { return i->cancelled; }), list.end());
}

void Scene::runInvokes() {
  while (!invokeHeap_.empty()) {
    auto inv = invokeHeap_.top();
    if (inv->cancelled) {
      invokeHeap_.pop();
      continue;
    }
    // Frame times are floats: a call due within a microsecond of now is due now.
    if (inv->due > now_ + kTimeEpsilon) break;
    // Popped before due changes, since altering a queued entry would break the heap order.
    invokeHeap_.pop();
    auto owner = inv->owner.lock();
    if (!owner || !owner->alive()) continue;
    auto& mine = owner->invocations_;
    // With due 1.0, period 0.1 and now 1.25, the call runs for 1.0, 1.1 and 1.2 in this pass and
    // then waits for 1.3. A zero period is set two epsilons ahead of now, just past the test
    // above, so the loop ends.
    if (inv->period < 0) {
      mine.erase(std::remove(mine.begin(), mine.end(), inv), mine.end());
    } else {
      // A repeating call catches up when a frame spans several periods; a zero period runs once a frame.
      inv->due = inv->period > 2 * kTimeEpsilon ? inv->due + inv->period : now_ + 2 * kTimeEpsilon;
      inv->seq = ++invokeSeq_;
      // Queued again before the handler runs, so the handler can cancel its own repetition.
      invokeHeap_.push(inv);
    }
    const HandlerInfo* h = owner->classInfo().findHandler(inv->handler);
    if (!h) {
      log().error("delayed call '{}' on '{}': {} publishes no such handler", inv->handler, owner->name(), owner->className());
      inv->cancelled = true;
      mine.erase(std::remove(mine.begin(), mine.end(), inv), mine.end());
      continue;
    }
    guarded(*owner, h->name.c_str(), [&] { h->call(*owner, Value()); });
  }
  // Delayed destruction.
  for (size_t i = 0; i < delayedDestroys_.size();) {
    auto& d = delayedDestroys_[i];
    auto obj = d.obj.lock();
    if (!obj || !obj->alive()) {
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
      continue;
    }
    // A due object is only handed on to pendingObjects_; flushDestroyed takes it down.
    if (d.due <= now_ + kTimeEpsilon) {
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
      destroyObject(*obj, 0);
      continue;
    }
    ++i;
  }
}

void Scene::destroyObject(GameObject& obj, float delay) {
  if (!obj.alive() || &obj == root_.get()) return;
  if (delay > 0) {
    delayedDestroys_.push_back({obj.shared_from_this(), now_ + delay});
    return;
  }
  if (obj.destroyPending_) return;
  obj.destroyPending_ = true;
  pendingObjects_.push_back(obj.shared_from_this());
}

void Scene::destroyComponent(Component& c) {
  if (c.destroyPending_) return;
  c.destroyPending_ = true;
  pendingComponents_.push_back(c.shared_from_this());
}

void Scene::collectSubtree(GameObject& obj, std::vector<GameObject*>& out) {
  out.push_back(&obj);
  for (auto& c : obj.children_) collectSubtree(*c, out);
}

void Scene::flushDestroyed() {
  // Callbacks may destroy more; keep going until nothing is pending.
  for (int round = 0; round < 64 && (!pendingObjects_.empty() || !pendingComponents_.empty()); ++round) {
    // Moved out first, so that callbacks add new requests to an empty list for a later round.
    // Whatever is left after 64 rounds stays queued for the next call.
    auto comps = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (auto& w : comps) {
      auto c = w.lock();
      if (!c || !c->alive()) continue;
      setLive(*c, false);
      guarded(*c, "onDestroyed", [&] { c->onDestroyed(); });
      forget(*c);
      if (c->owner_) {
        auto& list = c->owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
      }
    }

    auto objs = std::move(pendingObjects_);
    pendingObjects_.clear();
    std::vector<GameObject*> doomed;
    std::vector<std::shared_ptr<GameObject>> keep;  // holds them until the last callback ran
    for (auto& w : objs) {
      auto o = w.lock();
      if (!o || !o->alive()) continue;
      bool underDoomed = false;
      for (GameObject* p = o->parent_; p; p = p->parent_)
        if (p->destroyPending_ && std::find(doomed.begin(), doomed.end(), p) != doomed.end()) underDoomed = true;
      if (underDoomed) continue;
      keep.push_back(o);
      collectSubtree(*o, doomed);
    }
    // The batch is taken down in passes: everything is disabled before the first onDestroyed, and
    // objects are marked dead only after the last one, so these callbacks still find the whole
    // batch alive.
    for (GameObject* o : doomed) {
      o->destroyPending_ = true;
      for (auto& c : std::vector(o->components_)) setLive(*c, false);
    }
    for (GameObject* o : doomed)
      for (auto& c : std::vector(o->components_)) guarded(*c, "onDestroyed", [&] { c->onDestroyed(); });
    for (GameObject* o : doomed) {
      o->alive_ = false;
      o->activeInHierarchy_ = false;
      for (auto& c : o->components_) forget(*c);
    }
    // Only the tops of the doomed subtrees are unlinked; their descendants stay attached to them
    // and go with them.
    for (auto& o : keep) {
      if (GameObject* p = o->parent_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        p->subtreeChanged();
      }
    }
    // Break ownership cycles only after every callback of the batch has run.
    for (GameObject* o : doomed) o->components_.clear();
  }
}

// updates_ and pendingStarts_ hold raw pointers, which would dangle once the component is freed,
// so its entries must go first. The start entry is nulled because runStarts may be walking the
// list.
void Scene::forget(Component& c) {
  c.alive_ = false;
  if (c.owner_) c.owner_->subtreeChanged();
  cancel(c, nullptr);
  removeFromUpdates(c);
  if (c.startQueued_) {
    for (auto& p : pendingStarts_)
      if (p == &c) p = nullptr;
    c.startQueued_ = false;
  }
}

void Scene::clearNonPersistent() {
  // Only the flag of the top-level object counts; children go or stay with it.
  for (auto& c : std::vector(root_->children_))
    if (!c->persistent_) destroyObject(*c, 0);
}

void Scene::clearAll() {
  for (auto& c : std::vector(root_->children_)) destroyObject(*c, 0);
  // Emptying the delayed lists comes after this, so that calls scheduled by destruction callbacks
  // are dropped too.
  flushDestroyed();
  while (!invokeHeap_.empty()) invokeHeap_.pop();
  delayedDestroys_.clear();
}

}  // namespace fh
