#include "game/shell/ToastScript.h"

#include <exception>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace {
constexpr const char* kToastPath = "Prefabs/Commons/Toast";
}

void ToastScript::show(const std::string& text) {
  fh::Ref<fh::GameObject> toast;
  try {
    if (!s_canvas.get()) {
      fh::GameObject* high = fh::GameObject::find("Canvas_High");
      if (!high) throw std::runtime_error("no Canvas_High");
      s_canvas = high->ref();
    }
    toast = fh::Prefab::instantiate(kToastPath, s_canvas.get());
    if (!toast) throw std::runtime_error(std::string("no template ") + kToastPath);
    fh::GameObject* label = toast->findChild("Text");
    fh::Text* t = label ? label->getComponent<fh::Text>() : nullptr;
    if (!t) throw std::runtime_error(std::string(kToastPath) + " has no child \"Text\" with a text");
    t->setText(text);
    // Bound to the copy: a toast destroyed early (its canvas gone) takes its tween with it.
    fh::Tween::moveLocal(toast.get(), fh::Vec3{0, 200, 0}, 1.0f).onComplete([toast] { fh::GameObject::destroy(toast); });
  } catch (const std::exception& e) {
    fh::log().error("ToastScript.show异常：{}", e.what());
    // A copy that could not be finished would stay on screen for good.
    if (toast) fh::GameObject::destroy(toast);
  } catch (...) {
    fh::log().error("ToastScript.show异常：an exception that is not a std::exception");
    if (toast) fh::GameObject::destroy(toast);
  }
}
