/*
 * Connects components to their scene and to the registry of component classes. Enabling,
 * destruction and delayed calls are passed to the owner's scene, and without a scene these
 * requests have no effect beyond the stored enabled flag. Handlers and fields are looked up by
 * name through the ClassInfo chain, from the object's own class up to its bases. The helpers at
 * the end turn template JSON into values and report errors with their place in the file.
 */
#include "engine/core/component.h"

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene.h"

namespace fh {

const ClassInfo& Component::staticClass() {
  static const ClassInfo& info = ComponentRegistry::instance().add("Component");
  return info;
}

const std::string& Component::className() const { return classInfo().name; }

// Without a scene only the flag changes. Setting the same value again returns early, so the scene
// is not asked to refresh.
void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (owner_ && owner_->scene()) owner_->scene()->refreshComponent(*this);
}

void Component::destroy(Component* c) {
  // Null, dead or detached components are ignored, so callers need not check first.
  if (!c || !c->alive() || !c->owner_ || !c->owner_->scene()) return;
  c->owner_->scene()->destroyComponent(*c);
}

void Component::invoke(const std::string& handler, float delay) {
  // A period of -1 marks a call that runs once.
  if (owner_ && owner_->scene()) owner_->scene()->schedule(*this, handler, delay, -1);
}

void Component::invokeRepeating(const std::string& handler, float firstDelay, float period) {
  // A negative period is raised to 0, otherwise it would look like the single-call mark used by
  // invoke().
  if (owner_ && owner_->scene()) owner_->scene()->schedule(*this, handler, firstDelay, period < 0 ? 0 : period);
}

void Component::cancelInvoke(const std::string& handler) {
  if (owner_ && owner_->scene()) owner_->scene()->cancel(*this, &handler);
}

void Component::cancelInvoke() {
  // A null name stands for every handler, where the overload above passes the address of one.
  if (owner_ && owner_->scene()) owner_->scene()->cancel(*this, nullptr);
}

bool Component::isInvoking(const std::string& handler) const {
  // Cancelled calls can still sit in the list, so being present is not enough.
  for (auto& inv : invocations_)
    if (!inv->cancelled && inv->handler == handler) return true;
  return false;
}

bool Component::isInvoking() const {
  for (auto& inv : invocations_)
    if (!inv->cancelled) return true;
  return false;
}

bool Component::hasHandler(std::string_view handler) const { return classInfo().findHandler(handler) != nullptr; }

// The result says only whether the handler exists, not how the call went.
bool Component::callHandler(std::string_view handler, const Value& arg) {
  const HandlerInfo* h = classInfo().findHandler(handler);
  if (!h) return false;
  Scene::guarded(*this, h->name.c_str(), [&] { h->call(*this, arg); });
  return true;
}

Value Component::readField(std::string_view field) const {
  const FieldInfo* f = classInfo().findField(field);
  // A field without a getter reads the same as an unknown one: an empty Value.
  if (!f || !f->get) return Value();
  return f->get(*this);
}

// ---------------------------------------------------------------------------------------------

const FieldInfo* ClassInfo::findField(std::string_view n) const {
  // Walks from the derived class to its bases, so a derived entry hides a base entry of the same
  // name.
  for (const ClassInfo* k = this; k; k = k->parent)
    if (auto it = k->fields.find(n); it != k->fields.end()) return &it->second;
  return nullptr;
}

const HandlerInfo* ClassInfo::findHandler(std::string_view n) const {
  for (const ClassInfo* k = this; k; k = k->parent)
    if (auto it = k->handlers.find(n); it != k->handlers.end()) return &it->second;
  return nullptr;
}

// Compares addresses, not names, which works because each registered class has a single ClassInfo.
// A class counts as its own kind.
bool ClassInfo::isA(const ClassInfo& other) const {
  for (const ClassInfo* k = this; k; k = k->parent)
    if (k == &other) return true;
  return false;
}

ComponentRegistry& ComponentRegistry::instance() {
  // Built on first use, because classes register during static initialisation, when a plain global
  // might not exist yet.
  static ComponentRegistry r;
  return r;
}

const ClassInfo* ComponentRegistry::find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second.get();
}

// A repeated name logs an error and hands back the existing entry, so the second caller writes
// into the first one's information. Entries are held by pointer and keep their address as the map
// grows.
ClassInfo& ComponentRegistry::add(const std::string& name) {
  auto& slot = classes_[name];
  if (slot) {
    log().error("component class '{}' registered twice", name);
    return *slot;
  }
  slot = std::make_unique<ClassInfo>();
  slot->name = name;
  return *slot;
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, _] : classes_) out.push_back(n);
  return out;
}

// ---------------------------------------------------------------------------------------------

// Names and keys in the message come from the file: cut, so a huge one cannot flood the log.
void FieldContext::error(const std::string& what) const {
  log().error("{}: {}: {}", file, textExcerpt(place, 200), textExcerpt(what, 300));
}

GameObject* FieldContext::resolvePath(const std::string& path) const {
  if (!root) return nullptr;
  // An empty path and "." both mean the root itself.
  if (path.empty() || path == ".") return root;
  return root->findChild(path);
}

// The length must match exactly. Elements are written as they are checked, so on failure out may
// already hold the leading ones: [1, "x", 3] writes 1 and then returns false.
bool floatsFromJson(const nlohmann::json& j, float* out, size_t n, std::string& err) {
  if (!j.is_array() || j.size() != n) {
    err = "expected an array of " + std::to_string(n) + " numbers";
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) {
      err = "expected an array of " + std::to_string(n) + " numbers";
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

bool colorFromJson(const nlohmann::json& j, Color& out, std::string& err) {
  if (j.is_string()) {
    bool ok = false;
    Color c = Color::fromHex(j.get<std::string>(), &ok);
    if (!ok) {
      err = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
      return false;
    }
    out = c;
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha starts at 1, so the three numbers [1, 0, 0] give an opaque red. The output is assigned
    // only after all components pass.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) {
        err = "expected colour components as numbers";
        return false;
      }
      v[i] = j[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
  }
  err = "expected a colour \"#RRGGBB\" or [r, g, b, a]";
  return false;
}

}  // namespace fh
