// The template loader: a template's text parsed and copied into the scene under an inactive
// holder (so that no component's callbacks run), then destroyed again.
#include <string>

#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/core/scene.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fh::Engine& engine = fh::fuzz::engine();
  static fh::Ref<fh::GameObject> holder = [] {
    fh::Ref<fh::GameObject> h = fh::GameObject::create("FuzzHolder");
    h->setActive(false);
    return h;
  }();
  auto t = fh::Prefab::parse(std::string(fh::fuzz::text(data, size)), "Prefabs/Fuzz/Input");
  if (t) {
    fh::Ref<fh::GameObject> copy = fh::Prefab::instantiate(*t, holder.get());
    if (fh::GameObject* o = copy.get()) fh::GameObject::destroy(o);
    engine.scene().flushDestroyed();
  }
  return 0;
}
