#pragma once
// Handles to scene objects and components. A handle reads as none once its target has been torn
// down at the end of the frame in which it was destroyed.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace fh {

// Common base of everything a handle can point at.
class Object {
public:
  virtual ~Object() = default;
  bool alive() const { return alive_; }

protected:
  friend class Scene;
  bool alive_ = true;
};

template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const std::shared_ptr<T>& p) : p_(p), target_(p.get()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : p_(o.weak()), target_(o.target_) {}

  // Scene objects live and die on the main thread: while any owner holds the target, the pointer
  // kept beside the weak one is its address. Reading it takes no owner's count up and down.
  T* get() const {
    if (p_.expired() || !target_->alive()) return nullptr;
    return target_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool valid() const { return get() != nullptr; }
  void reset() {
    p_.reset();
    target_ = nullptr;
  }

  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  const std::weak_ptr<T>& weak() const { return p_; }
  std::shared_ptr<T> lock() const {
    auto s = p_.lock();
    return s && s->alive() ? s : nullptr;
  }

private:
  template <class U>
  friend class Ref;
  std::weak_ptr<T> p_;
  T* target_ = nullptr;
};

// Casts a handle to a component of a derived class; none when the target is of another class.
template <class To, class From>
Ref<To> refCast(const Ref<From>& r) {
  return Ref<To>(std::dynamic_pointer_cast<To>(r.lock()));
}

}  // namespace fh
