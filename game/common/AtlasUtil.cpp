/*
 * Hands out the interface's sprite atlases from static slots that share one load-on-demand helper.
 * loadAll calls the same getters early, so later calls find the slots filled and return the same
 * shared atlas.
 */
#include "game/common/AtlasUtil.h"

namespace {

// The slot is taken by reference so that the loaded atlas stays in the class's static member; a
// failed load leaves it null.
std::shared_ptr<fh::Atlas> cached(std::shared_ptr<fh::Atlas>& slot, const char* path) {
  if (!slot) slot = fh::Atlas::load(path);
  return slot;
}

}  // namespace

std::shared_ptr<fh::Atlas> AtlasUtil::getAtlas_login() { return cached(atlas_login, "Atlas/login"); }
std::shared_ptr<fh::Atlas> AtlasUtil::getAtlas_main() { return cached(atlas_main, "Atlas/main"); }
std::shared_ptr<fh::Atlas> AtlasUtil::getAtlas_icon() { return cached(atlas_icon, "Atlas/icon"); }
std::shared_ptr<fh::Atlas> AtlasUtil::getAtlas_hero() { return cached(atlas_hero, "Atlas/hero"); }
std::shared_ptr<fh::Atlas> AtlasUtil::getAtlas_game() { return cached(atlas_game, "Atlas/game"); }
std::shared_ptr<fh::Atlas> AtlasUtil::getAtlas_shop() { return cached(atlas_shop, "Atlas/shop"); }
std::shared_ptr<fh::Atlas> AtlasUtil::getAtlas_map() { return cached(atlas_map, "Atlas/map"); }

void AtlasUtil::loadAll() {
  // The results are dropped here because the static slots already keep the atlases.
  for (auto get : {getAtlas_login, getAtlas_main, getAtlas_icon, getAtlas_hero, getAtlas_game, getAtlas_shop, getAtlas_map})
    get();
}
