#pragma once
// One-shot visual effects (hit sparks, bursts, flashes): a template placed at a world point that
// removes itself after its lifetime. Placed at the top of the scene, so it never counts among the
// battle's projectiles.
#include <string>

#include "engine/core/math.h"

namespace EffectUtil {

// Instantiates the template at `at` and destroys it after `lifetime` seconds; a missing template
// has already been logged by the loader and shows nothing.
void spawnAt(const std::string& path, fh::Vec3 at, float lifetime);

}  // namespace EffectUtil
