#pragma once
// Components: behaviour attached to a scene object, with a lifecycle driven by the scene.
// Each component class publishes a ClassInfo: its registered name, named handlers (callable by
// name from animation events, buttons, delayed calls and sendMessage) and fields (set from
// templates, read by scripts and debug tools).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/value.h"

namespace fh {

class Collider;
struct ControllerHit;
struct ClassInfo;
class Scene;
template <class T>
class Reflect;  // engine/core/reflect.h: headers may declare reflect() without including it

class Component : public Object, public std::enable_shared_from_this<Component> {
public:
  using ComponentSelf = Component;  // FH_COMPONENT names each class here (componentAs)

  Component() = default;
  ~Component() override = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  static const ClassInfo& staticClass();
  virtual const ClassInfo& classInfo() const { return staticClass(); }
  const std::string& className() const;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  const std::string& name() const { return owner_->name(); }
  bool compareTag(std::string_view t) const { return owner_->compareTag(t); }

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const { return live_; }

  template <class T>
  Ref<T> ref() {
    return Ref<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
  }

  // Removes this component from its object at the end of the frame.
  static void destroy(Component* c);
  bool isDestroying() const { return destroyPending_; }

  // Named delayed calls; they run on frame time and end with the component.
  void invoke(const std::string& handler, float delay);
  void invokeRepeating(const std::string& handler, float firstDelay, float period);
  void cancelInvoke(const std::string& handler);
  void cancelInvoke();
  bool isInvoking(const std::string& handler) const;
  bool isInvoking() const;

  // Calls one of this component's published handlers by name; false when it publishes none.
  bool callHandler(std::string_view handler, const Value& arg = Value());
  bool hasHandler(std::string_view handler) const;
  // A published field read by name; none when there is no such readable field.
  Value readField(std::string_view field) const;

  // Lifecycle callbacks.
  virtual void onCreated() {}    // once, when the object is (or first becomes) active in the hierarchy
  virtual void onEnabled() {}
  virtual void onDisabled() {}
  virtual void start() {}        // once, before the first frame update
  virtual void update() {}       // every frame while active and enabled
  virtual void onDestroyed() {}  // when torn down at the end of the frame

  // Physics notifications (sent by the physics service to both objects of a contact).
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onControllerColliderHit(const ControllerHit&) {}

private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;     // onEnabled has run and onDisabled has not
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyPending_ = false;
  int updateIndex_ = -1;
  struct Invocation;
  std::vector<std::shared_ptr<Invocation>> invocations_;
};

// ---------------------------------------------------------------------------------------------
// Class information and the registry

struct FieldContext;
struct CloneMap;

struct FieldInfo {
  std::string name;
  // Sets the field from a template value; false with a message in `error` when it does not fit.
  std::function<bool(Component&, const void* json, FieldContext&, std::string& error)> set;
  std::function<Value(const Component&)> get;  // may be empty
  // Copies the field from another component of the class (Prefab::clone): references to objects
  // and components of the copied tree are pointed at their copies. Empty for read-only fields.
  std::function<void(Component& to, const Component& from, const CloneMap& map)> copy;
};

struct HandlerInfo {
  std::string name;
  std::function<void(Component&, const Value&)> call;
};

struct ClassInfo {
  std::string name;
  const ClassInfo* parent = nullptr;
  std::function<std::shared_ptr<Component>()> create;  // empty for abstract classes
  std::map<std::string, FieldInfo, std::less<>> fields;
  std::map<std::string, HandlerInfo, std::less<>> handlers;

  const FieldInfo* findField(std::string_view n) const;
  const HandlerInfo* findHandler(std::string_view n) const;
  bool isA(const ClassInfo& other) const;
};

class ComponentRegistry {
public:
  static ComponentRegistry& instance();
  const ClassInfo* find(std::string_view name) const;
  ClassInfo& add(const std::string& name);
  std::vector<std::string> names() const;

private:
  std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
};

template <class T>
T* componentAs(Component* c) {
  using U = std::remove_cv_t<T>;
  // Only a class that declares FH_COMPONENT itself has class information of its own; a class
  // deriving from one without it would answer with its base's.
  if constexpr (requires { typename U::ComponentSelf; }) {
    if constexpr (std::is_same_v<typename U::ComponentSelf, U>) {
      if (!c || !c->classInfo().isA(U::staticClass())) return nullptr;
      return static_cast<T*>(c);
    } else {
      return dynamic_cast<T*>(c);
    }
  } else {
    return dynamic_cast<T*>(c);
  }
}

}  // namespace fh

// Inside a component class: FH_COMPONENT(MyClass, fh::Component) (the second name is the base).
#define FH_COMPONENT(Type, Base)                                                      \
public:                                                                               \
  using Super = Base;                                                                 \
  using ComponentSelf = Type;                                                         \
  static const ::fh::ClassInfo& staticClass();                                        \
  const ::fh::ClassInfo& classInfo() const override { return Type::staticClass(); }   \
                                                                                      \
private:

// In the class's .cpp file, after including engine/core/reflect.h.
#define FH_REGISTER_COMPONENT(Type) FH_REGISTER_COMPONENT_AS(Type, #Type)
#define FH_REGISTER_COMPONENT_AS(Type, Name)                                                  \
  const ::fh::ClassInfo& Type::staticClass() {                                                \
    static const ::fh::ClassInfo& info = ::fh::defineComponentClass<Type>(Name);               \
    return info;                                                                              \
  }                                                                                           \
  namespace {                                                                                 \
  [[maybe_unused]] const bool fh_registered_component_##Type = (Type::staticClass(), true);   \
  }
