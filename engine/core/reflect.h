/*
 * Turns the members of a component class into entries in its ClassInfo, keyed by name, so that
 * code knowing only Component can set, read and copy fields and call handlers.
 * defineComponentClass makes the entry and hands a Reflect to the class's reflect function, whose
 * calls store lambdas that cast the Component back to the class. Those lambdas pass the member to
 * FieldCodec for JSON and Value, or to FieldCopy when a tree is cloned. References take two steps:
 * reading JSON only queues the lookup through FieldContext::defer, and the queue must run after
 * the whole copy exists.
 */
#pragma once
// Publishing a component class: its fields and named handlers.
//
//   class Spinner : public fh::Component {
//     FH_COMPONENT(Spinner, fh::Component)
//   public:
//     float speed = 90;
//     void onInvokeFlip();
//     static void reflect(fh::Reflect<Spinner>& r) {
//       r.field("speed", &Spinner::speed).handler("onInvokeFlip", &Spinner::onInvokeFlip);
//     }
//   };
//   // Spinner.cpp
//   FH_REGISTER_COMPONENT(Spinner)
//
// A class whose base is another component class inherits the base's fields and handlers.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"

namespace fh {

// What a field setter needs to know while a template is being copied.
struct FieldContext {
  std::string file;       // template resource path, for messages
  std::string place;      // JSON pointer of the value inside the file
  GameObject* root = nullptr;  // the copy's root: references are paths from here
  // Reference fields resolve once the whole copy exists.
  std::function<void(std::function<void()>)> defer;
  // Logs one error naming the file and the place.
  void error(const std::string& what) const;
  // On a null result the reference codecs log an error and leave the field as it was.
  GameObject* resolvePath(const std::string& path) const;
};

template <class T, class = void>
struct FieldCodec;  // fromJson(json, T&, FieldContext&, error) and toValue(const T&)

template <>
struct FieldCodec<bool> {
  // Integers count as true unless zero, so 2 reads as true, while 1.0 is stored as a float and is
  // refused. The field keeps its value on failure.
  static bool fromJson(const nlohmann::json& j, bool& out, FieldContext&, std::string& err) {
    if (j.is_boolean()) { out = j.get<bool>(); return true; }
    if (j.is_number_integer()) { out = j.get<int>() != 0; return true; }
    err = "expected a boolean";
    return false;
  }
  static Value toValue(const bool& v) { return Value(v); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool fromJson(const nlohmann::json& j, T& out, FieldContext&, std::string& err) {
    // A number that does not fit the field is an error, not a wrapped or undefined value.
    if (j.is_number_unsigned()) {
      // The parser stores non-negative integers as unsigned, so this branch comes first. Comparing
      // as uint64_t keeps numbers above the int64_t range from turning negative. For a uint8_t
      // field, 300 exceeds 255 and is refused.
      if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max())) return outOfRange(err);
      out = static_cast<T>(j.get<uint64_t>());
      return true;
    }
    if (j.is_number_integer()) {
      const int64_t v = j.get<int64_t>();
      if constexpr (std::is_signed_v<T>) {
        if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<int64_t>(std::numeric_limits<T>::max()))
          return outOfRange(err);
      } else {
        // The sign is tested before the cast: -1 would become the largest uint64_t, which a 64-bit
        // unsigned field would accept.
        if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
          return outOfRange(err);
      }
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_number_float()) {
      // Whole part kept, as a template written with "3.0" means 3.
      const double v = std::trunc(j.get<double>());
      // The range test is negated so that NaN, for which both comparisons are false, is refused as
      // well. The fraction is already gone here: 3.9 arrives as 3, and -0.5 as a zero that an
      // unsigned field accepts.
      if (!(v >= static_cast<double>(std::numeric_limits<T>::min()) &&
            v <= static_cast<double>(std::numeric_limits<T>::max())))
        return outOfRange(err);
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_boolean()) { out = j.get<bool>() ? 1 : 0; return true; }
    err = "expected an integer";
    return false;
  }
  static Value toValue(const T& v) { return Value(static_cast<int>(v)); }

private:
  // Returns false so that fromJson can return its result directly. For int8_t the message ends in
  // "from -128 to 127", because std::to_string promotes small types to int.
  static bool outOfRange(std::string& err) {
    err = "expected an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
          std::to_string(std::numeric_limits<T>::max());
    return false;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool fromJson(const nlohmann::json& j, T& out, FieldContext&, std::string& err) {
    if (j.is_number()) { out = j.get<T>(); return true; }
    err = "expected a number";
    return false;
  }
  static Value toValue(const T& v) { return Value(static_cast<float>(v)); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  // Unlike the integer codec, this one refuses 3.0: only numbers stored as integers pass.
  static bool fromJson(const nlohmann::json& j, T& out, FieldContext&, std::string& err) {
    if (j.is_number_integer()) { out = static_cast<T>(j.get<int>()); return true; }
    err = "expected an enumeration value (integer)";
    return false;
  }
  static Value toValue(const T& v) { return Value(static_cast<int>(v)); }
};

template <>
struct FieldCodec<std::string> {
  static bool fromJson(const nlohmann::json& j, std::string& out, FieldContext&, std::string& err) {
    if (j.is_string()) { out = j.get<std::string>(); return true; }
    err = "expected a string";
    return false;
  }
  static Value toValue(const std::string& v) { return Value(v); }
};

// Callers pass the address of a vector's x with a count, so x, y and z must stay consecutive
// floats in Vec2 and Vec3.
bool floatsFromJson(const nlohmann::json& j, float* out, size_t n, std::string& err);

template <>
struct FieldCodec<Vec2> {
  static bool fromJson(const nlohmann::json& j, Vec2& out, FieldContext&, std::string& err) {
    return floatsFromJson(j, &out.x, 2, err);
  }
  static Value toValue(const Vec2& v) { return Value(toString(v)); }
};

template <>
struct FieldCodec<Vec3> {
  static bool fromJson(const nlohmann::json& j, Vec3& out, FieldContext&, std::string& err) {
    return floatsFromJson(j, &out.x, 3, err);
  }
  static Value toValue(const Vec3& v) { return Value(toString(v)); }
};

template <>
struct FieldCodec<Quat> {  // written as Euler degrees [x, y, z]
  static bool fromJson(const nlohmann::json& j, Quat& out, FieldContext&, std::string& err) {
    // Read into a local first, so a malformed value leaves the field's rotation unchanged.
    Vec3 e;
    if (!floatsFromJson(j, &e.x, 3, err)) return false;
    out = Quat::euler(e);
    return true;
  }
  // The angles are worked out again from the quaternion, so they can differ from the written ones
  // while describing the same rotation.
  static Value toValue(const Quat& v) { return Value(toString(v.eulerAngles())); }
};

bool colorFromJson(const nlohmann::json& j, Color& out, std::string& err);  // "#RRGGBB[AA]" or [r,g,b(,a)]

template <>
struct FieldCodec<Color> {
  static bool fromJson(const nlohmann::json& j, Color& out, FieldContext&, std::string& err) {
    return colorFromJson(j, out, err);
  }
  static Value toValue(const Color& c) {
    // A %g number takes at most 13 characters, so four of them with 8 of punctuation and the
    // terminator need 61 bytes. Opaque red reads "(1, 0, 0, 1)".
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", c.r, c.g, c.b, c.a);
    return Value(std::string(buf));
  }
};

// {"ref": "path/from/the/copy's/root"}; "" or "." is the root itself.
template <>
struct FieldCodec<Ref<GameObject>> {
  // Null clears the handle at once; otherwise success only means that the JSON has the right
  // shape. A path that leads nowhere is reported later, by the deferred lookup. ctx.defer must be
  // set, since calling an empty std::function throws.
  static bool fromJson(const nlohmann::json& j, Ref<GameObject>& out, FieldContext& ctx, std::string& err) {
    if (j.is_null()) { out.reset(); return true; }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
      err = "expected {\"ref\": \"path\"}";
      return false;
    }
    std::string path = j["ref"].get<std::string>();
    // The queued lookup writes through this address, so the component, or the vector holding the
    // handle, must not move or be resized before the queue has run.
    Ref<GameObject>* target = &out;
    // Copied by value because ctx may be gone when the lookup runs: the vector codec passes a
    // context that lives for one loop step. The copy also keeps the place for the error message.
    FieldContext c = ctx;
    ctx.defer([c, path, target] {
      if (GameObject* o = c.resolvePath(path)) *target = o->ref();
      else c.error("reference to missing object '" + path + "'");
    });
    return true;
  }
  static Value toValue(const Ref<GameObject>& r) { return r ? Value(r->name()) : Value(); }
};

// {"ref": "path", "component": "Type"}: a component of the object at path.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static bool fromJson(const nlohmann::json& j, Ref<T>& out, FieldContext& ctx, std::string& err) {
    if (j.is_null()) { out.reset(); return true; }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
      err = "expected {\"ref\": \"path\", \"component\": \"Type\"}";
      return false;
    }
    std::string path = j["ref"].get<std::string>();
    Ref<T>* target = &out;
    FieldContext c = ctx;
    ctx.defer([c, path, target] {
      GameObject* o = c.resolvePath(path);
      if (!o) { c.error("reference to missing object '" + path + "'"); return; }
      // The field's own type T decides which component is taken; the "component" key plays no part
      // in the lookup.
      T* comp = o->getComponent<T>();
      if (!comp) { c.error("object '" + path + "' has no " + T::staticClass().name); return; }
      *target = comp->template ref<T>();
    });
    return true;
  }
  static Value toValue(const Ref<T>& r) { return r ? Value(r->name()) : Value(); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool fromJson(const nlohmann::json& j, std::vector<T>& out, FieldContext& ctx, std::string& err) {
    if (!j.is_array()) { err = "expected an array"; return false; }
    out.clear();
    // Sized once before the loop, because reference elements queue lookups that keep the address
    // of out[i]. Growing the vector element by element would move them and leave those addresses
    // dangling.
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      FieldContext c = ctx;
      // Each element gets its own place, so a late error names it: under "/a/targets", the second
      // element is "/a/targets/1".
      c.place = ctx.place + "/" + std::to_string(i);
      if (!FieldCodec<T>::fromJson(j[i], out[i], c, err)) {
        // The index is put in front as the error travels outwards, so nested arrays give "element
        // 1: element 0: expected a number". Elements read before the failure stay in the vector.
        err = "element " + std::to_string(i) + ": " + err;
        return false;
      }
    }
    return true;
  }
  // Only the element count is published, not the contents.
  static Value toValue(const std::vector<T>& v) { return Value(static_cast<int>(v.size())); }
};

// The objects and components of a tree being copied (Prefab::clone), each with its copy.
struct CloneMap {
  // Keys are originals and values their copies, none of them owned. Both maps must be complete
  // before fields are copied: a reference to a part not yet entered would stay on the original.
  std::unordered_map<const GameObject*, GameObject*> objects;
  std::unordered_map<const Component*, Component*> components;
};

// After a field was copied: references into the copied tree move to the copies.
template <class M, class = void>
struct FieldCopy {
  // Plain values hold no references, so the assignment alone has finished the copy.
  static void remap(M&, const CloneMap&) {}
};

template <>
struct FieldCopy<Ref<GameObject>> {
  static void remap(Ref<GameObject>& r, const CloneMap& map) {
    // A target outside the copied tree is not in the map, so the copy goes on pointing at the same
    // object as the original.
    if (auto it = map.objects.find(r.get()); it != map.objects.end()) r = it->second->ref();
  }
};

template <class T>
struct FieldCopy<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void remap(Ref<T>& r, const CloneMap& map) {
    if (auto it = map.components.find(r.get()); it != map.components.end())
      r = it->second->template ref<T>();
  }
};

template <class T>
struct FieldCopy<std::vector<T>> {
  static void remap(std::vector<T>& v, const CloneMap& map) {
    // Goes through FieldCopy again for the element type, so vectors of vectors of references are
    // remapped too.
    for (T& e : v) FieldCopy<T>::remap(e, map);
  }
};

template <class T>
class Reflect {
public:
  explicit Reflect(ClassInfo& info) : info_(info) {}

  // A field set from templates and readable by name.
  template <class M, class C>
  Reflect& field(const std::string& name, M C::*member) {
    // C is the class that declares the member, which may be a base of T, so a class can publish
    // inherited members as its own.
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    // The JSON travels as a void pointer, so the caller must pass the address of an
    // nlohmann::json. The cast to T is unchecked: the component must be a T or derived from it.
    f.set = [member](Component& c, const void* j, FieldContext& ctx, std::string& err) {
      return FieldCodec<M>::fromJson(*static_cast<const nlohmann::json*>(j), static_cast<T&>(c).*member, ctx, err);
    };
    f.get = [member](const Component& c) { return FieldCodec<M>::toValue(static_cast<const T&>(c).*member); };
    f.copy = [member](Component& to, const Component& from, const CloneMap& map) {
      M& field = static_cast<T&>(to).*member;
      // The value is assigned whole and then remapped in the copy, so the original's references
      // are left alone.
      field = static_cast<const T&>(from).*member;
      FieldCopy<M>::remap(field, map);
    };
    // Publishing a name again in the same class replaces the earlier entry.
    info_.fields[name] = std::move(f);
    return *this;
  }

  // A field published for reading only, computed by a function of the component.
  template <class F>
  Reflect& readable(const std::string& name, F getter) {
    FieldInfo f;
    f.name = name;
    // Only get is filled in, which leaves a template or a clone nothing to write through.
    f.get = [getter](const Component& c) { return Value(getter(static_cast<const T&>(c))); };
    info_.fields[name] = std::move(f);
    return *this;
  }

  template <class C>
  Reflect& handler(const std::string& name, void (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    // The Value passed by the caller is ignored.
    info_.handlers[name] = HandlerInfo{name, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }};
    return *this;
  }
  template <class C, class A>
  Reflect& handler(const std::string& name, void (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    using Arg = std::remove_cvref_t<A>;
    // Arg has const and reference removed, so a handler taking const std::string& goes through
    // asString. The last assertion depends on Arg, so it stops compilation only for unsupported
    // types.
    info_.handlers[name] = HandlerInfo{name, [fn](Component& c, const Value& v) {
      if constexpr (std::is_same_v<Arg, int>) (static_cast<T&>(c).*fn)(v.asInt());
      else if constexpr (std::is_same_v<Arg, float>) (static_cast<T&>(c).*fn)(v.asFloat());
      else if constexpr (std::is_same_v<Arg, bool>) (static_cast<T&>(c).*fn)(v.asBool());
      else if constexpr (std::is_same_v<Arg, std::string>) (static_cast<T&>(c).*fn)(v.asString());
      else static_assert(sizeof(Arg) == 0, "handlers take no argument or one int, float, bool or string");
    }};
    return *this;
  }

private:
  // Must outlive this object. The stored lambdas capture member pointers and getters, not the
  // Reflect itself, which can therefore be a short-lived local.
  ClassInfo& info_;
};

template <class T>
const ClassInfo& defineComponentClass(const char* name) {
  ClassInfo& info = ComponentRegistry::instance().add(name);
  if constexpr (!std::is_same_v<typename T::Super, Component>) info.parent = &T::Super::staticClass();
  else info.parent = &Component::staticClass();
  // Abstract classes and those without a default constructor get no create function here, but can
  // still serve as a base that publishes fields.
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
  // A class without a matching reflect skips this. An inherited one takes a Reflect of the base,
  // to which Reflect<T> does not convert.
  if constexpr (requires(Reflect<T>& r) { T::reflect(r); }) {
    // Only the class's own reflect: a derived class that does not declare one must not rerun its base's.
    if constexpr (std::is_same_v<decltype(&T::reflect), void (*)(Reflect<T>&)>) {
      Reflect<T> r(info);
      T::reflect(r);
    }
  }
  return info;
}

}  // namespace fh
