#pragma once
// The seven sprite atlases of the user interface, each loaded on first use and then kept. A missing
// atlas leaves its cache empty (the getter returns none) and is tried again on the next call.
#include <memory>

#include "engine/ui/Atlas.h"

class AtlasUtil {
public:
  static inline std::shared_ptr<fh::Atlas> atlas_login;
  static inline std::shared_ptr<fh::Atlas> atlas_main;
  static inline std::shared_ptr<fh::Atlas> atlas_icon;
  static inline std::shared_ptr<fh::Atlas> atlas_hero;
  static inline std::shared_ptr<fh::Atlas> atlas_game;
  static inline std::shared_ptr<fh::Atlas> atlas_shop;
  static inline std::shared_ptr<fh::Atlas> atlas_map;

  static std::shared_ptr<fh::Atlas> getAtlas_login();  // "Atlas/login"
  static std::shared_ptr<fh::Atlas> getAtlas_main();   // "Atlas/main"
  static std::shared_ptr<fh::Atlas> getAtlas_icon();   // "Atlas/icon"
  static std::shared_ptr<fh::Atlas> getAtlas_hero();   // "Atlas/hero"
  static std::shared_ptr<fh::Atlas> getAtlas_game();   // "Atlas/game"
  static std::shared_ptr<fh::Atlas> getAtlas_shop();   // "Atlas/shop"
  static std::shared_ptr<fh::Atlas> getAtlas_map();    // "Atlas/map"

  // All seven now (start-up of a run that draws), so that no screen's first frame parses one. Their
  // texels are read from the baked files when a texture is first made of them and let go once it
  // is: a battle holds only the pages it shows.
  static void loadAll();
};
