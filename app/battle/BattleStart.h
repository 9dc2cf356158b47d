#pragma once
// --battle HERO_ID: skips the menus. Builds the start scene (application root, canvases), then
// does what the main menu's start of a one-player battle does: the battle HUD and the loading
// cover, the battle world set up for the local player with that hero; the cover starts the fight
// 2 s later.
#include <string>

namespace fh::app {

inline constexpr const char* kBattleWorldPath = "Prefabs/Game/GameWorld";

// False with a message in error when the hero id has no table row or no template, or when the
// start scene or the battle world cannot be built.
bool buildBattle(int heroId, std::string& error);

}  // namespace fh::app
