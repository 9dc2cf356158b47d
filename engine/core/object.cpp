/*
 * Keeps the tree of scene objects and derives their world placement from local values. A local
 * change only marks the transform and its descendants stale; the next world read recomputes the
 * chain from the top down and stamps it with a new version. Objects are owned by their parent's
 * child list, while the scene is told about attachment, activation and destruction. Structural
 * changes also give a new subtree version to the object and its ancestors, which lets cached
 * component searches know when to run again.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scratch.h"
#include "engine/core/value.h"

namespace fh {

// ---------------------------------------------------------------------------------------------
// Transform

namespace {
unsigned g_worldVersions = 0;  // shared by every transform, so that no two placements look alike
}

void Transform::changed() { invalidateWorld(); }

void Transform::invalidateWorld() {
  if (worldStale_) return;  // its descendants are stale already
  worldStale_ = true;
  for (auto& c : owner_.children_) c->transform_.invalidateWorld();
}

// The parent is brought up to date first, recursively, because its cached world values are used
// here. This also keeps the rule that invalidateWorld() relies on: a transform with a valid cache
// has ancestors with valid caches, so a stale one never hides a valid descendant.
void Transform::refreshWorld() const {
  const Transform* p = parent();
  if (p) {
    p->ensureWorld();
    world_ = p->world_ * localMatrix();
    worldPosition_ = p->world_.transformPoint(localPosition_);
    worldRotation_ = p->worldRotation_ * localRotation_;
  } else {
    world_ = localMatrix();
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
  }
  worldVersion_ = ++g_worldVersions;
  worldStale_ = false;
}

// Refreshes before answering, because the number moves on only in refreshWorld(); a stale
// transform would otherwise still report its old version. Several changes between two reads
// therefore show up as one new version.
unsigned Transform::version() const {
  ensureWorld();
  return worldVersion_;
}

// Setting what a transform already holds changes nothing: its world stays valid (an animation
// holding a pose writes the same values every frame; colliders and renderers need not follow).
void Transform::setLocalPosition(Vec3 p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  changed();
}

void Transform::setLocalRotation(Quat q) {
  // Normalized before the comparison, since the stored value went through the same step. q and -q
  // are the same rotation but compare unequal, so that switch counts as a change.
  q = q.normalized();
  if (q == localRotation_) return;
  localRotation_ = q;
  changed();
}

void Transform::setLocalScale(Vec3 s) {
  if (s == localScale_) return;
  localScale_ = s;
  changed();
}

Mat4 Transform::localToWorldMatrix() const {
  ensureWorld();
  return world_;
}

Vec3 Transform::position() const {
  ensureWorld();
  return worldPosition_;
}

Quat Transform::rotation() const {
  ensureWorld();
  return worldRotation_;
}

// Multiplies the local scales up the chain, component by component: a child of (3,1,1) under a
// parent of (2,1,1) gives (6,1,1). Rotations between the levels are ignored, so under a turned,
// unevenly scaled parent this is only an approximation.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent(); p; p = p->parent()) s = scale(s, p->localScale_);
  return s;
}

void Transform::setPosition(Vec3 p) {
  Transform* par = parent();
  // Only local values are stored, so the world point is taken into the parent's space first. A
  // top-level object has no parent transform and its local position is its world position.
  setLocalPosition(par ? par->worldToLocalMatrix().transformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
  Transform* par = parent();
  // World rotation is parent * local, so local is the parent's inverse * world.
  setLocalRotation(par ? par->rotation().inverse() * q : q);
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
  Vec3 dir = target - position();
  // A target closer than about 1e-6 units gives no direction to face, so the rotation is left as
  // it is.
  if (dir.lengthSquared() < 1e-12f) return;
  setRotation(Quat::lookRotation(dir, worldUp));
}

void Transform::translate(Vec3 delta, Space space) {
  // The offset is rotated but not scaled: on an object scaled by 2, a delta of 1 still moves it 1
  // world unit.
  if (space == Space::Self) setPosition(position() + rotation() * delta);
  else setPosition(position() + delta);
}

void Transform::rotate(Vec3 euler, Space space) {
  Quat r = Quat::euler(euler);
  // Multiplying on the right turns about the object's own axes; multiplying on the left, as in the
  // World case, turns about the world's.
  if (space == Space::Self) setLocalRotation(localRotation_ * r);
  else setRotation(r * rotation());
}

void Transform::rotateAround(Vec3 axis, float degrees, Space space) {
  Quat r = Quat::angleAxis(degrees, axis);
  if (space == Space::Self) setLocalRotation(localRotation_ * r);
  else setRotation(r * rotation());
}

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  owner_.setParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

size_t Transform::childCount() const { return owner_.childCount(); }

Transform* Transform::getChild(size_t index) const {
  GameObject* c = owner_.child(index);
  return c ? &c->transform() : nullptr;
}

Transform* Transform::find(std::string_view path) const {
  GameObject* o = owner_.findChild(path);
  return o ? &o->transform() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// GameObject

namespace {
unsigned long long g_subtreeVersions = 0;
}

GameObject::GameObject(std::string name) : name_(std::move(name)), subtreeVersion_(++g_subtreeVersions), transform_(*this) {}

// One new number goes to this object and all its ancestors, following parent_ directly so that the
// scene's root is included. Numbers start at 1, which leaves 0 free for a search that has no root.
void GameObject::subtreeChanged() {
  const unsigned long long v = ++g_subtreeVersions;
  for (GameObject* o = this; o; o = o->parent_) o->subtreeVersion_ = v;
}

GameObject::~GameObject() = default;

Ref<GameObject> GameObject::create(const std::string& name, GameObject* parent) {
  auto obj = std::make_shared<GameObject>(name);
  Scene& scene = parent && parent->scene_ ? *parent->scene_ : Scene::current();
  scene.attach(*obj, parent);
  return Ref<GameObject>(obj);
}

GameObject* GameObject::find(std::string_view nameOrPath) { return Scene::current().find(nameOrPath); }
GameObject* GameObject::findWithTag(std::string_view tag) { return Scene::current().findWithTag(tag); }
std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
  return Scene::current().findAllWithTag(tag);
}

void GameObject::destroy(GameObject* obj, float delay) {
  if (!obj || !obj->alive() || !obj->scene_) return;
  obj->scene_->destroyObject(*obj, delay);
}

void GameObject::dontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  GameObject* top = obj;
  while (top->parent()) top = top->parent();
  top->persistent_ = true;
}

GameObject* GameObject::parent() const {
  // The scene keeps top-level objects under a root of its own. That root is hidden here, so
  // callers, and the transforms through Transform::parent(), see a top-level object as having no
  // parent.
  if (!parent_ || (scene_ && parent_ == &scene_->root())) return nullptr;
  return parent_;
}

bool GameObject::isDescendantOf(const GameObject* ancestor) const {
  // The walk starts at the object itself, so an object counts as its own descendant; setParent()
  // depends on this to refuse an object as its own parent.
  for (const GameObject* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void GameObject::setAsLastSibling() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  auto it = std::find_if(sib.begin(), sib.end(), [this](const std::shared_ptr<GameObject>& c) { return c.get() == this; });
  if (it == sib.end() || it + 1 == sib.end()) return;
  // Shifts the later siblings down by one and keeps their order: moving b in {a, b, c} gives {a,
  // c, b}.
  std::rotate(it, it + 1, sib.end());
}

// Moves the object within its scene; a null parent means the top level. An object that is not in a
// scene is left alone, since those are joined through adoptDetached().
void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
  if (!scene_) return;
  GameObject* target = newParent ? newParent : &scene_->root();
  if (target == parent_) return;
  if (target->isDescendantOf(this)) {
    log().error("cannot move '{}' under its own descendant '{}'", name_, target->name_);
    return;
  }
  // The world values must be read before the links change, because afterwards they would be
  // computed from the new parent.
  Vec3 wp = transform_.position();
  Quat wr = transform_.rotation();
  Vec3 ws = transform_.lossyScale();
  // The parent's child list holds a shared owner of this object; without this extra one, the erase
  // below could delete the object in the middle of the move.
  std::shared_ptr<GameObject> self = shared_from_this();
  if (parent_) {
    // The old ancestors get their new version while parent_ still leads to them; the second call,
    // after the move, covers the new ones.
    parent_->subtreeChanged();
    auto& sib = parent_->children_;
    for (auto it = sib.begin(); it != sib.end(); ++it)
      if (it->get() == this) {
        sib.erase(it);
        break;
      }
  }
  parent_ = target;
  // Marked stale explicitly, because the setters below return early when the local value happens
  // to stay the same, although the parent is now another.
  transform_.invalidateWorld();
  target->children_.push_back(self);
  subtreeChanged();
  if (worldPositionStays) {
    transform_.setPosition(wp);
    transform_.setRotation(wr);
    Vec3 ps = target == &scene_->root() ? Vec3::one() : target->transform_.lossyScale();
    // Divides the old world scale by the new parent's: 6 under a parent of 2 becomes a local 3.
    // Where the parent's scale is 0 no local value can restore it, so the world value is stored
    // undivided.
    transform_.setLocalScale(Vec3{ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z});
  } else {
    transform_.changed();
  }
  refreshActiveInHierarchy();
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActiveInHierarchy();
}

// Compares what the state should be with what it is and calls the scene only on a difference.
// Outside a scene nothing happens, so setActive() on a detached object just records the flag.
void GameObject::refreshActiveInHierarchy() {
  if (!scene_) return;
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : false;
  bool now = activeSelf_ && parentActive && alive();
  if (now == activeInHierarchy_) return;
  if (now) scene_->activate(*this);
  else scene_->deactivate(*this);
}

GameObject* GameObject::findChild(std::string_view path) const {
  const GameObject* cur = this;
  size_t i = 0;
  // Empty segments are skipped, so "a/b/" works like "a/b" and an empty path returns this object.
  // Each step commits to the first living child of that name: if it lacks the next segment the
  // search fails, even when a later sibling of the same name has it.
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view seg = path.substr(i, j - i);
    if (!seg.empty()) {
      const GameObject* next = nullptr;
      for (auto& c : cur->children_)
        if (c->name_ == seg && c->alive()) {
          next = c.get();
          break;
        }
      if (!next) return nullptr;
      cur = next;
    }
    i = j + 1;
  }
  return const_cast<GameObject*>(cur);
}

void GameObject::adoptDetached(std::shared_ptr<GameObject> child) {
  child->parent_ = this;
  child->transform_.invalidateWorld();
  children_.push_back(std::move(child));
  subtreeChanged();
}

void GameObject::attachComponent(std::shared_ptr<Component> c) {
  // The owner and the list entry are set before the scene hears of the component. Without a scene
  // that notice is left out.
  c->owner_ = this;
  components_.push_back(c);
  subtreeChanged();
  if (scene_) scene_->componentAdded(*c);
}

Component* GameObject::addComponent(const std::string& typeName) {
  const ClassInfo* info = ComponentRegistry::instance().find(typeName);
  if (!info || !info->create) {
    log().error("unknown component type '{}' added to '{}'", typeName, name_);
    return nullptr;
  }
  auto c = info->create();
  Component* raw = c.get();
  attachComponent(std::move(c));
  return raw;
}

Component* GameObject::getComponent(std::string_view typeName) const {
  for (auto& c : components_) {
    if (isRemoved(c.get())) continue;
    // Climbs from the component's own class through its registered bases, so asking for a base
    // class name finds a derived component too.
    for (const ClassInfo* k = &c->classInfo(); k; k = k->parent)
      if (k->name == typeName) return c.get();
  }
  return nullptr;
}

bool GameObject::isRemoved(const Component* c) const { return !c->alive(); }

int GameObject::sendMessage(std::string_view handler, const Value& arg) {
  int n = 0;
  // A copy, held while the handlers run: a handler may add or remove components.
  ScratchVector<std::shared_ptr<Component>> comps;
  comps->assign(components_.begin(), components_.end());
  for (auto& c : *comps) {
    // Checked just before each call, since an earlier handler in this same loop may have destroyed
    // the component. Components added meanwhile are not in the copy and do not get this message.
    if (!c->alive()) continue;
    if (const HandlerInfo* h = c->classInfo().findHandler(handler)) {
      Scene::guarded(*c, h->name.c_str(), [&] { h->call(*c, arg); });
      ++n;
    }
  }
  return n;
}

int GameObject::sendMessage(std::string_view handler) { return sendMessage(handler, Value()); }

}  // namespace fh
