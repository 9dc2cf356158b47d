#pragma once
// The start of a battle, shared by the main menu's stage mode, the --battle developer option and
// the two-player match: the battle HUD and the loading cover are shown, the battle world is copied
// into the scene and set up with one hero per player. A one-player battle is started by the cover
// 2 s later, a two-player one by the server. The caller plays the start sound and removes the menu.
#include <cstdint>
#include <string>
#include <vector>

class BattleStart {
public:
  static constexpr const char* kBattleWorldPath = "Prefabs/Game/GameWorld";

  // The heroes of userList (user ids) and heroList (their hero ids, pairwise); more than one user
  // makes a two-player battle. False with a message in error, and nothing left on screen, when a
  // hero id has no table row or no usable template, or when the battle world cannot be built.
  static bool start(const std::vector<int32_t>& userList, const std::vector<int32_t>& heroList, std::string& error);
  // The local player alone with that hero.
  static bool startSingle(int heroId, std::string& error);

  // Developer shortcut (--level N): the battle just started on level 1 moves to level N of theme 1
  // before its first frame. Level 1 goes before any of its objects started (nothing of it
  // registers, nothing is recorded) and level N is loaded as a battle's first map is, without a
  // transition. False with a message when there is no battle or level N has no row or template.
  static bool moveToLevel(int level, std::string& error);
};
