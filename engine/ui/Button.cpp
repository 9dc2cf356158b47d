/*
 * Turns the onClick value of a template into bindings, and pointer presses into clicks that run
 * those bindings and then the listeners added by code. Loading happens in two stages: the JSON is
 * parsed at once, while targets given by path are looked up in deferred steps. A press sets the
 * pressed state, and a release over the button clears it and calls click(). The drawing feedback
 * is computed from that state on request, so nothing has to be restored afterwards.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace fh {

FH_REGISTER_COMPONENT(Button)

namespace {

bool bindingFromJson(const nlohmann::json& j, ClickBinding& b, std::string& err) {
  if (j.is_string()) {
    b.handler = j.get<std::string>();
    // The comma expression stores the message and yields false, so an empty name is refused with
    // its reason in err.
    return !b.handler.empty() || (err = "an empty handler name", false);
  }
  if (!j.is_object() || !j.contains("handler") || !j["handler"].is_string()) {
    err = "expected \"handlerName\" or {\"ref\": \"path\", \"handler\": \"name\", \"arg\": value}";
    return false;
  }
  b.handler = j["handler"].get<std::string>();
  if (j.contains("arg")) {
    const auto& a = j["arg"];
    // Integers are tested before numbers in general, because is_number() accepts them too: 3 stays
    // an int and 3.5 becomes a float. Null, arrays and objects are refused.
    if (a.is_boolean()) b.arg = Value(a.get<bool>());
    else if (a.is_number_integer()) b.arg = Value(a.get<int>());
    else if (a.is_number()) b.arg = Value(a.get<float>());
    else if (a.is_string()) b.arg = Value(a.get<std::string>());
    else {
      err = "\"arg\" must be a boolean, a number or a text";
      return false;
    }
  }
  if (j.contains("ref")) {
    if (!j["ref"].is_string()) {
      err = "\"ref\" must be a path";
      return false;
    }
    b.hasTarget = true;
    b.targetPath = j["ref"].get<std::string>();
  }
  return true;
}

}  // namespace

// Accepts one binding or an array of them; null gives an empty list and counts as success. One bad
// element empties the whole list, so a failed read never leaves half of the bindings behind.
bool FieldCodec<ClickBindings>::fromJson(const nlohmann::json& j, ClickBindings& out, FieldContext& ctx, std::string& err) {
  out.list.clear();
  std::vector<const nlohmann::json*> items;
  if (j.is_array()) for (const auto& e : j) items.push_back(&e);
  else if (!j.is_null()) items.push_back(&j);
  for (size_t i = 0; i < items.size(); ++i) {
    ClickBinding b;
    if (!bindingFromJson(*items[i], b, err)) {
      if (j.is_array()) err = "element " + std::to_string(i) + ": " + err;
      out.list.clear();
      return false;
    }
    out.list.push_back(std::move(b));
  }
  // References resolve once the whole copy exists.
  for (size_t i = 0; i < out.list.size(); ++i) {
    if (!out.list[i].hasTarget) continue;
    // The deferred step keeps the address of out, so the bindings must stay at that address until
    // it has run. It finds its binding by index and checks the range again, as the list may have
    // become shorter by then.
    ClickBindings* owner = &out;
    FieldContext c = ctx;
    std::string path = out.list[i].targetPath;
    ctx.defer([c, path, owner, i] {
      if (i >= owner->list.size()) return;
      if (GameObject* o = c.resolvePath(path)) owner->list[i].target = o->ref();
      else c.error("onClick: reference to missing object '" + path + "'");
    });
  }
  return true;
}

void Button::reflect(Reflect<Button>& r) {
  r.field("interactable", &Button::interactable)
      .field("transition", &Button::transition)
      .field("pressedScale", &Button::pressedScale)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor)
      .field("onClick", &Button::onClick)
      .readable("clickCount", [](const Button& b) { return b.clicks_; })
      .readable("pressed", [](const Button& b) { return b.pressed_; })
      .handler("click", &Button::click);
}

int Button::addListener(std::function<void()> fn) {
  int id = nextId_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

bool Button::removeListener(int id) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
  if (it == listeners_.end()) return false;
  listeners_.erase(it);
  return true;
}

void Button::removeAllListeners() { listeners_.clear(); }

// A binding with a target is sent to that object alone, with no climb to its parents. Without one,
// the search starts at the button's own object and stops at the first ancestor where sendMessage
// reports a receiver.
void Button::runBinding(const ClickBinding& b) {
  if (b.hasTarget) {
    GameObject* t = b.target.get();
    if (!t) {
      log().error("button '{}': the object of onClick '{}' ('{}') is gone", name(), b.handler, b.targetPath);
      return;
    }
    if (t->sendMessage(b.handler, b.arg) == 0)
      log().error("button '{}': no component on '{}' publishes the handler '{}'", name(), t->name(), b.handler);
    return;
  }
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (o->sendMessage(b.handler, b.arg) > 0) return;
  log().error("button '{}': neither it nor an ancestor publishes the handler '{}'", name(), b.handler);
}

// The count rises before any handler runs, so a handler already sees its own click in it. An
// exception is logged and ends just the call that threw; the remaining bindings and listeners
// still run.
void Button::click() {
  if (!interactable || !isActiveAndEnabled()) return;
  ++clicks_;
  Ref<Component> self = ref<Component>();
  auto guardedCall = [&](const char* what, auto&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      log().error("exception in a {} of button '{}': {}", what, name(), e.what());
    } catch (...) {
      log().error("exception in a {} of button '{}'", what, name());
    }
  };
  // Works on a copy, so a handler may change onClick without disturbing this loop.
  auto bindings = onClick.list;
  for (auto& b : bindings) {
    guardedCall("click binding", [&] { runBinding(b); });
    if (!self) return;  // torn down by a handler
  }
  // A listener may add or remove listeners: run the ones present now that are still there.
  std::vector<int> ids;
  for (auto& l : listeners_) ids.push_back(l.id);
  for (int id : ids) {
    if (!self) return;
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
    if (it == listeners_.end()) continue;
    // The function is copied out of the list, so a listener that removes itself does not destroy
    // the code it is running.
    auto fn = it->fn;
    guardedCall("click listener", [&] { fn(); });
  }
}

float Button::visualScale() const { return pressed_ && interactable && transition == "scale" ? pressedScale : 1.0f; }

Color Button::visualTint() const {
  // The disabled colour takes precedence over the pressed one and also applies with "scale"; only
  // "none" turns it off.
  if (!interactable && transition != "none") return disabledColor;
  if (pressed_ && transition == "tint") return pressedColor;
  return {1, 1, 1, 1};
}

void Button::onPointerDown(Vec2) { pressed_ = interactable; }

void Button::onPointerUp(Vec2, bool over) {
  bool was = pressed_;
  // Cleared before click(), so handlers find the button released.
  pressed_ = false;
  if (was && over) click();
}

}  // namespace fh
