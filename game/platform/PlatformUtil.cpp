/*
 * Keeps ownership of the one bridge; callers borrow a raw pointer.
 */
#include "game/platform/PlatformUtil.h"

#include "game/platform/Platform_Android.h"

PlatformUtil* PlatformUtil::getInstance() {
  if (!s_instance) s_instance = std::make_unique<Platform_Android>();
  return s_instance.get();
}
