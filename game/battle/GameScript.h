#pragma once
// The driver of one battle, on the root of the battle world "Prefabs/Game/GameWorld": spawns the
// heroes, loads the maps of a theme one after another ("Prefabs/maps/map" + theme + "/Scence" +
// level), watches the current map's "enemys" child to record the pass, offers a buff after
// odd levels, opens the door, runs the camera-and-fade transition and ends with the result.
//
// Object references: where a field stands for a transform it holds the object carrying it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/net/protocol/Messages.h"

namespace fh {
class Camera;
}
class HeroScript;

enum class GameMode : int32_t {
  Single = 0,  // one local hero
  Double = 1,  // two players on the game server
};

// Hero ids in the tables, the profile and the template names ("Prefabs/Hero/Hero3").
enum class HeroType : int32_t {
  Archer = 1,
  Warrior = 2,
  Assassin = 3,
  Mage = 4,
};

class GameScript : public fh::Component {
  FH_COMPONENT(GameScript, fh::Component)

public:
  // The current battle; set at creation, reads none once the battle world is gone.
  static inline fh::Ref<GameScript> s_instance;

  fh::Ref<fh::Camera> camera_world;                // the 3D battle camera; set in the template
  fh::Ref<fh::GameObject> flyobjTrans;             // parent of every projectile and skill area
  std::vector<fh::Ref<fh::GameObject>> heroList;   // hero objects in spawn order
  std::vector<fh::Ref<HeroScript>> heroScriptList; // the same heroes, same order
  fh::Ref<HeroScript> myHeroScript;                // the local player's hero
  GameMode gameMode = GameMode::Single;
  bool isStart = false;        // the battle runs; heroes and enemies idle while false
  bool isLoadMap = false;      // a map-to-map transition is running
  bool isOpenDooring = false;  // the current map's exit door has been opened
  int64_t ping = 0;            // ms between the last two BroadcastState messages
  fh::Ref<fh::GameObject> curMapObj;            // the current map (copy of a map template)
  fh::Ref<fh::GameObject> curEnemyParentTrans;  // its "enemys" child while watched; none otherwise
  int cur_Theme = 1;  // current map theme
  int curMap = 1;     // current level within the theme, from 1
  int64_t beforeBroadcastTime = 0;  // stopwatch mark of the previous BroadcastState; 0 before
  // The result has been shown: a battle pays once, a later end is ignored, and from then on
  // nothing acts or is recorded (see isFighting).
  bool isGameOver = false;
  // Why the battle could not start or go on (a broken template or table); empty when it plays.
  std::string badInputReason;
  // Alpha the HUD's changeMapMask is driven to during a transition (kept when there is no mask).
  float changeMapMaskAlpha = 0.0f;

  // "Prefabs/maps/map" + theme + "/Scence" + level.
  static std::string mapPath(int theme, int map);
  // The template of hero id n: "Prefabs/Hero/Hero" + n. The battle copies it whole; the main menu
  // copies the same template for its preview hero and strips the battle parts.
  static std::string heroTemplatePath(int heroId);
  // The i-th user plays the i-th hero id; loads theme 1 level 1 and spawns the heroes.
  void init(const std::vector<int32_t>& userList, const std::vector<int32_t>& heroIdList);
  void setGameStart();
  // Next level of the theme, or the result when there is none.
  void loadNextMap();
  void loadMap(int theme, int map);
  void onInvoke_loadMapEnd();
  void openDoor();
  // Heroes and enemies act: the battle has started and its result is not up yet.
  bool isFighting() const { return isStart && !isGameOver; }
  // Heroes enemies may target: alive and not hidden, in heroList order.
  std::vector<fh::GameObject*> getCanBeHitHeroList() const;
  // The first hero whose userId matches; none when there is none.
  HeroScript* getHeroById(int userId) const;
  void heroDie();
  void heroRelive();
  void gameResult();
  // Every server message addressed to the battle (JSON text).
  void onNetEvent(const std::string& data);
  void refreshPing();

  void onCreated() override;
  void start() override;
  void update() override;

  static void reflect(fh::Reflect<GameScript>& r);

private:
  // Checks that a copied map holds "enemys" and "map/door"; logs what is missing.
  bool checkMap(fh::GameObject* map, const std::string& path) const;
  // A battle that cannot go on (broken template or table): logs the reason, keeps the first one
  // in badInputReason and shows the result, counting level.
  void endOnBadInput(int level, const std::string& reason);
  void showResult(int level);
  void setStageDisplay();
  void setMaskAlpha(float alpha);
  void setMaskShown(bool shown);
  void checkDebugKeys();

public:
  // The developer keys Q, W, Up and Down. Off in the shipped desktop game, where W and the arrows
  // steer the hero; --debug-keys (and the tests) switch them on.
  static inline bool debugKeysEnabled = false;

private:
  void checkLevelClear();
};
