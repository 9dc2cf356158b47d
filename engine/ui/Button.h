#pragma once
// A button: clicks go to template bindings and to listeners added by code. Feedback while pressed
// is drawn (a slight shrink, or a tint of the image), never written to the Transform, so screens
// keep using scale 0 and 1 to hide and show it.
//
// Template bindings ("onClick"), one or a list:
//   "onClick": "onClickStartGame"                      the nearest object (itself or an ancestor)
//                                                      that publishes the handler
//   "onClick": {"ref": "..", "handler": "onClickItemGet", "arg": 3}   the object at that path
#include <functional>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/ui/Selectable.h"

namespace fh {

struct ClickBinding {
  std::string handler;
  bool hasTarget = false;  // false: the nearest object that publishes the handler
  Ref<GameObject> target;
  std::string targetPath;  // for messages
  Value arg;
};
struct ClickBindings {
  std::vector<ClickBinding> list;
};

template <>
struct FieldCodec<ClickBindings> {
  static bool fromJson(const nlohmann::json& j, ClickBindings& out, FieldContext& ctx, std::string& err);
  static Value toValue(const ClickBindings& b) { return Value(static_cast<int>(b.list.size())); }
};

class Button : public Component, public PointerReceiver {
  FH_COMPONENT(Button, Component)
public:
  bool interactable = true;
  std::string transition = "scale";  // "scale", "tint" or "none"
  float pressedScale = 0.92f;
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.65f, 0.65f, 0.65f, 1};
  ClickBindings onClick;

  // Listeners run after the template bindings, in the order added. Ids start at 1.
  int addListener(std::function<void()> fn);
  bool removeListener(int id);
  void removeAllListeners();
  size_t listenerCount() const { return listeners_.size(); }

  // Runs the bindings and listeners (what a click does); nothing when not interactable.
  void click();
  int clickCount() const { return clicks_; }
  bool pressed() const { return pressed_; }

  // Drawing feedback: extra scale about the pivot and a colour multiplier.
  float visualScale() const;
  Color visualTint() const;

  void onPointerDown(Vec2) override;
  void onPointerUp(Vec2, bool over) override;
  void onPointerCancel() override { pressed_ = false; }
  void onDisabled() override { pressed_ = false; }

  static void reflect(Reflect<Button>& r);

private:
  struct Listener {
    int id;
    std::function<void()> fn;
  };
  std::vector<Listener> listeners_;
  int nextId_ = 1;
  int clicks_ = 0;
  bool pressed_ = false;
  void runBinding(const ClickBinding& b);
};

}  // namespace fh
