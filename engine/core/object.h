#pragma once
// Scene objects and their transforms.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace fh {

class Component;
class GameObject;
class Scene;

// The component as a T, or none: a registered component class is told by its class information
// (a walk up the registered bases), any other type by dynamic_cast. Defined in component.h.
template <class T>
T* componentAs(Component* c);

enum class Space { Self, World };

// Position, rotation and scale of an object relative to its parent; world values are derived.
class Transform {
public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s);
  void setLocalScale(float s) { setLocalScale(Vec3{s, s, s}); }
  void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  // Turns the forward axis towards a world point (pitch included).
  void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());
  void lookAt(const Transform& target, Vec3 worldUp = Vec3::up()) { lookAt(target.position(), worldUp); }
  // Moves along the object's own axes (Self) or the world axes.
  void translate(Vec3 delta, Space space = Space::Self);
  // Turns by Euler degrees about the object's own axes (Self) or the world axes.
  void rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void rotateAround(Vec3 axis, float degrees, Space space = Space::Self);

  Mat4 localMatrix() const { return Mat4::trs(localPosition_, localRotation_, localScale_); }
  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vec3 transformPoint(Vec3 p) const { return localToWorldMatrix().transformPoint(p); }
  Vec3 inverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().transformPoint(p); }
  Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(Vec3 d) const { return rotation().inverse() * d; }

  Transform* parent() const;
  void setParent(Transform* parent, bool worldPositionStays = true);
  size_t childCount() const;
  Transform* getChild(size_t index) const;
  // Child lookup by path "a/b/c"; a trailing "/" is ignored; inactive children are found too.
  Transform* find(std::string_view path) const;

  // Changes with every change of this transform or an ancestor's (renderers and physics cache on it).
  unsigned version() const;

private:
  friend class GameObject;
  friend class Scene;
  GameObject& owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  // World placement, computed when first asked for after a change of this transform or an
  // ancestor's. A transform whose cache is stale has stale descendants too, so marking a
  // subtree stops where it finds one already marked.
  mutable Mat4 world_;
  mutable Vec3 worldPosition_{};
  mutable Quat worldRotation_{};
  mutable unsigned worldVersion_ = 0;
  mutable bool worldStale_ = true;
  void changed();
  void invalidateWorld();
  void refreshWorld() const;
  void ensureWorld() const {
    if (worldStale_) refreshWorld();
  }
};

class GameObject : public Object, public std::enable_shared_from_this<GameObject> {
public:
  explicit GameObject(std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // A new object in the current scene, under parent (or at the top level).
  static Ref<GameObject> create(const std::string& name, GameObject* parent = nullptr);
  static Ref<GameObject> create(const std::string& name, const Ref<GameObject>& parent) { return create(name, parent.get()); }

  // Global lookup: the first active object with this name (or path "a/b" from a top-level object).
  static GameObject* find(std::string_view nameOrPath);
  static GameObject* findWithTag(std::string_view tag);
  static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);

  // Destroyed at the end of the frame (or at the end of the frame in which the delay runs out).
  static void destroy(GameObject* obj, float delay = 0);
  static void destroy(const Ref<GameObject>& obj, float delay = 0) { destroy(obj.get(), delay); }
  // Keeps a top-level object when the scene's objects are cleared.
  static void dontDestroyOnLoad(GameObject* obj);

  Ref<GameObject> ref() { return Ref<GameObject>(shared_from_this()); }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  // Destroyed this frame, itself or through an ancestor (torn down at the end of the frame).
  bool isDestroying() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (o->destroyPending_) return true;
    return false;
  }
  // Destroyed this frame itself (a walk down the tree that stops at destroyed objects asks this).
  bool destroyRequested() const { return destroyPending_; }
  bool persistent() const { return persistent_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const;  // none for a top-level object
  void setParent(GameObject* parent, bool worldPositionStays = true);
  // Moves this object to the end of its parent's children (UI: drawn over its siblings).
  void setAsLastSibling();
  const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // Child lookup by path "a/b/c" (trailing "/" ignored).
  GameObject* findChild(std::string_view path) const;
  bool isDescendantOf(const GameObject* ancestor) const;

  // Components
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attachComponent(std::move(c));
    return raw;
  }
  Component* addComponent(const std::string& typeName);  // by registered class name; none if unknown
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto t = componentAs<T>(c.get()); t && !isRemoved(c.get())) return t;
    return nullptr;
  }
  Component* getComponent(std::string_view typeName) const;
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto t = componentAs<T>(c.get()); t && !isRemoved(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto t = getComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto t = componentAs<T>(c.get()); t && !isRemoved(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
  }
  // Changes whenever an object or a component at or below this object is added, torn down,
  // moved elsewhere, or becomes or stops being active in the hierarchy: a search of the subtree
  // (SubtreeComponents below) may keep its answer while this stays the same. Never repeats.
  unsigned long long subtreeVersion() const { return subtreeVersion_; }
  template <class T>
  T* getComponentInParent() {
    for (GameObject* o = this; o; o = o->parent())
      if (auto t = o->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
  void addComponentInstance(std::shared_ptr<Component> c) { attachComponent(std::move(c)); }
  // Template building: a child made outside any scene joins this (also detached) object.
  void adoptDetached(std::shared_ptr<GameObject> child);

  // Calls the handler of that name on every component of this object that publishes it.
  // Returns how many handlers ran.
  int sendMessage(std::string_view handler, const class Value& arg);
  int sendMessage(std::string_view handler);

  Scene* scene() const { return scene_; }

private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  void attachComponent(std::shared_ptr<Component> c);
  bool isRemoved(const Component* c) const;
  void refreshActiveInHierarchy();
  void subtreeChanged();  // a new version for this object and its ancestors

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  bool persistent_ = false;
  Scene* scene_ = nullptr;
  GameObject* parent_ = nullptr;
  unsigned long long subtreeVersion_;
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  Transform transform_;
};

// getComponentsInChildren of one object, searched again only when its subtree changed.
template <class T>
class SubtreeComponents {
public:
  const std::vector<T*>& of(GameObject* root, bool includeInactive = false) {
    const unsigned long long v = root ? root->subtreeVersion() : 0;
    if (root != root_ || v != version_ || includeInactive != inactive_) {
      found_.clear();
      if (root) root->getComponentsInChildren<T>(found_, includeInactive);
      root_ = root;
      version_ = v;
      inactive_ = includeInactive;
    }
    return found_;
  }

private:
  const GameObject* root_ = nullptr;
  unsigned long long version_ = 0;
  bool inactive_ = false;
  std::vector<T*> found_;
};

}  // namespace fh
