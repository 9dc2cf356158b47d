#pragma once
// --autoplay: a bot that plays the battle as a player would, only through pointer input on the
// canvas (the joystick dragged, buttons tapped), reading the battle's state to decide. It walks
// around walls towards the nearest enemy, stands still in the hero's range so that the hero
// attacks, sidesteps projectiles, keeps out of spikes, kegs and fire, picks up health packs when
// hurt, picks a buff, walks into the teleport, declines a revive and closes the result screen,
// after which the program ends. One line per event on stdout (format: app/autoplay/README.md).
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/autoplay/NavGrid.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace fh {
class GameObject;
class ScriptedInput;
}  // namespace fh
class GameScript;
class HeroScript;

namespace fh::app {

class Autoplay {
public:
  // No progress (no kill, no level change) for this long ends the run as stuck.
  static constexpr double kStuckSeconds = 60;
  static constexpr int kStuckExitCode = 4;
  static constexpr int kUnfinishedExitCode = 3;
  // The battle could not start or go on (a broken template or table).
  static constexpr int kBadInputExitCode = 1;

  explicit Autoplay(unsigned seed) : rng_(seed * 2654435761u + 12345u) {}

  // Takes over the input device and plays from the next frame on; the engine keeps it alive.
  static std::shared_ptr<Autoplay> start(Engine& engine, unsigned seed);

  bool finished() const { return finished_; }
  // For a run stopped before the battle ended (--frames): says so, returns the exit code.
  int stopUnfinished(Engine& engine);

  void afterFrame(Engine& engine);

private:
  struct Hazard {
    Vec3 centre;
    float radius = 0;
    bool active = false;  // hurts now (raised spikes, burning zone, a keg)
  };

  ScriptedInput* input_ = nullptr;
  uint32_t rng_;
  bool finished_ = false;

  // Pointer.
  bool held_ = false;
  long pressFrame_ = 0;
  double uiBusyUntil_ = 0;  // a tap is under way: no joystick input before then

  // Level bookkeeping.
  int level_ = 0;
  double levelStart_ = 0;
  double lastProgress_ = 0;
  size_t lastEnemyCount_ = 0;
  bool levelCleared_ = false;
  int clearedHighest_ = 0;
  bool died_ = false;
  bool resultLogged_ = false;
  double resultSeen_ = -1;
  double closeClicked_ = -1;
  double buffSeen_ = -1;
  double lastGuideTap_ = -1;

  // Navigation.
  NavGrid grid_;
  bool gridDirty_ = true;
  bool doorSeenOpen_ = false;
  double doorOpenedAt_ = -1;
  double roadDoneAt_ = -1;
  double gridBuiltAt_ = -1;
  double replanAt_ = 0;
  std::vector<Vec3> path_;
  Vec3 pathGoal_{};
  bool pathFailed_ = false;
  std::set<const GameObject*> usedPacks_;

  // Movement checks.
  Vec3 lastPos_{};
  double lastMoveCheck_ = 0;
  double unstickUntil_ = 0;
  float unstickAngle_ = 0;
  double dodgeUntil_ = 0;
  float dodgeAngle_ = 0;
  double nextSkillTap_ = 0;
  // The reach is cut while the target in reach does not lose health.
  const void* stallTarget_ = nullptr;
  int stallHp_ = 0;
  double stallSince_ = 0;
  float reachCut_ = 0;

  float random01();
  void battleFrame(Engine& engine, GameScript& game, HeroScript& hero);
  void onLevel(Engine& engine, GameScript& game, HeroScript& hero);
  void rebuildGrid(Engine& engine, GameScript& game, HeroScript& hero);
  std::vector<Hazard> hazards(GameScript& game) const;
  bool steerTowards(Engine& engine, Vec3 from, Vec3 to);
  // Joystick: push it to a compass bearing (degrees), or let go.
  void steer(Engine& engine, float bearing);
  void letGo();
  bool tapObject(Engine& engine, GameObject* obj);
  void finish(Engine& engine, int exitCode);
  void logResult(Engine& engine, GameObject& resultLayer);
};

}  // namespace fh::app
