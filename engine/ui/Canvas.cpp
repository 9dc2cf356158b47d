/*
 * Keeps a process-wide list of the enabled canvases and answers from it which exist, in what order
 * they draw and which is the main one. Enabling adds a canvas to the list and disabling or
 * destroying removes it, so the raw pointers in it depend on those callbacks.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace fh {

FH_REGISTER_COMPONENT(Canvas)

namespace {
std::vector<Canvas*>& canvasRegistry() {
  static std::vector<Canvas*> r;
  return r;
}
unsigned long long g_serial = 0;
}  // namespace

void Canvas::reflect(Reflect<Canvas>& r) { r.field("sortOrder", &Canvas::sortOrder); }

void Canvas::onCreated() {
  gameObject().setLayer(5);
  if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
  if (Engine::exists()) UiSystem::get();
}

void Canvas::onEnabled() {
  auto& r = canvasRegistry();
  if (std::find(r.begin(), r.end(), this) == r.end()) {
    // A new serial is taken at each enabling, so a canvas switched off and on again draws after
    // others of equal sortOrder.
    serial_ = ++g_serial;
    r.push_back(this);
  }
}

void Canvas::onDisabled() {
  auto& r = canvasRegistry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

std::vector<Canvas*> Canvas::all() {
  std::vector<Canvas*> out = canvasRegistry();
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->serial_ < b->serial_;
  });
  return out;
}

Canvas* Canvas::main() {
  auto list = all();
  for (Canvas* c : list)
    if (c->gameObject().name() == "Canvas") return c;
  return list.empty() ? nullptr : list.front();
}

void Canvas::createStandard(GameObject** normal, GameObject** high) {
  auto make = [](const char* name, int order) -> GameObject* {
    // A root object that already has the name and a Canvas is returned as it stands; its layer and
    // sortOrder are not reset.
    for (GameObject* o : Scene::current().rootObjects())
      if (o->name() == name && o->getComponent<Canvas>()) return o;
    auto obj = GameObject::create(name);
    obj->setLayer(5);
    obj->addComponent<RectTransform>();
    obj->addComponent<Canvas>()->sortOrder = order;
    return obj.get();
  };
  GameObject* n = make("Canvas", 0);
  GameObject* h = make("Canvas_High", kHighSortOrder);
  if (normal) *normal = n;
  if (high) *high = h;
}

}  // namespace fh
