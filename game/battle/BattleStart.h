#pragma once
// The start of a one-player battle, shared by the main menu's stage mode and the --battle
// developer option: the battle HUD and the loading cover are shown, the battle world is copied
// into the scene and set up for the local player with one hero; the cover starts the fight 2 s
// later. The caller plays the start sound and removes the menu.
#include <string>

class BattleStart {
public:
  static constexpr const char* kBattleWorldPath = "Prefabs/Game/GameWorld";

  // False with a message in error, and nothing left on screen, when the hero id has no table row
  // or no usable template, or when the battle world cannot be built.
  static bool startSingle(int heroId, std::string& error);

  // Developer shortcut (--level N): the battle just started on level 1 moves to level N of theme 1
  // before its first frame. Level 1 goes before any of its objects started (nothing of it
  // registers, nothing is recorded) and level N is loaded as a battle's first map is, without a
  // transition. False with a message when there is no battle or level N has no row or template.
  static bool moveToLevel(int level, std::string& error);
};
