/*
 * Creates, places and schedules the removal of an effect in one call, so the caller has nothing to
 * clean up.
 */
#include "game/common/EffectUtil.h"

#include "engine/core/prefab.h"

namespace EffectUtil {

void spawnAt(const std::string& path, fh::Vec3 at, float lifetime) {
  fh::Ref<fh::GameObject> fx = fh::Prefab::instantiate(path);
  if (!fx) return;
  fx->transform().setPosition(at);
  fh::GameObject::destroy(fx, lifetime);
}

}  // namespace EffectUtil
