#include "app/autoplay/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiQuery.h"
#include "game/battle/GameBuffLayer.h"
#include "game/battle/GameResultLayer.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroActionBase.h"
#include "game/battle/HeroScript.h"
#include "game/battle/ReliveLayer.h"
#include "game/battle/RockerScript.h"
#include "game/data/GameBuffEntity.h"
#include "game/data/HeroConfigEntity.h"
#include "game/enemies/BloodBag.h"
#include "game/enemies/Bomb.h"
#include "game/enemies/DiCi.h"
#include "game/enemies/EnemyFlyObj.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/FireBossSkillScript.h"
#include "game/enemies/JianSu.h"
#include "game/enemies/MoveRoad3.h"
#include "game/shell/Global.h"
#include "game/shell/GuideTalkLayer.h"

namespace fh::app {

namespace {

// How far the knob is pushed from the joystick's centre, canvas units (inside the base).
constexpr float kPush = 100;
// Heroes whose reach is longer than this shoot: they need a clear line to the target.
constexpr float kRangedReach = 4;

float flatDistance(Vec3 a, Vec3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)); }

// Compass bearing from a to b on the floor: 0 towards +z, 90 towards +x.
float bearing(Vec3 a, Vec3 b) {
  float deg = std::atan2(b.x - a.x, b.z - a.z) * 57.29578f;
  return deg < 0 ? deg + 360 : deg;
}

// The bearing nearest to `angle` whose first steps stay on walkable ground (pits have no edge).
float safeBearing(const NavGrid& grid, Vec3 pos, float angle) {
  if (grid.empty()) return angle;
  for (float off : {0.0f, 30.0f, -30.0f, 60.0f, -60.0f, 90.0f, -90.0f, 120.0f, -120.0f, 150.0f, -150.0f, 180.0f}) {
    const float rad = (angle + off) * 0.017453293f;
    if (grid.walkable({pos.x + std::sin(rad) * 0.7f, 0, pos.z + std::cos(rad) * 0.7f})) return angle + off;
  }
  return angle;
}

// The first layer on either canvas carrying T.
template <class T>
GameObject* findLayer() {
  Global* root = Global::s_instance.get();
  if (!root) return nullptr;
  for (GameObject* canvas : {root->canvas.get(), root->canvas_high.get()}) {
    if (!canvas) continue;
    for (const auto& child : canvas->children())
      if (child && !child->isDestroying() && child->getComponent<T>()) return child.get();
  }
  return nullptr;
}

int trailingNumber(const std::string& text, int fallback) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] < '0' || text[end - 1] > '9')) --end;
  size_t begin = end;
  while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9') --begin;
  if (begin == end) return fallback;
  return std::atoi(text.substr(begin, end - begin).c_str());
}

std::string textOfChild(GameObject& root, const char* path) {
  GameObject* obj = root.findChild(path);
  Text* t = obj ? obj->getComponent<Text>() : nullptr;
  return t ? t->getText() : std::string();
}

// Half the floor extent of the colliders on obj and its children (0 when there is none).
float footprint(GameObject& obj, Vec3& centre) {
  std::vector<Collider*> colliders;
  obj.getComponentsInChildren<Collider>(colliders);
  bool any = false;
  Bounds area{};
  for (Collider* c : colliders) {
    if (!c->isUsable()) continue;
    Bounds b = c->bounds();
    if (!any) area = b;
    area.min = {std::min(area.min.x, b.min.x), 0, std::min(area.min.z, b.min.z)};
    area.max = {std::max(area.max.x, b.max.x), 0, std::max(area.max.z, b.max.z)};
    any = true;
  }
  if (!any) return 0;
  centre = area.center();
  return std::max(area.max.x - area.min.x, area.max.z - area.min.z) * 0.5f;
}

// How much a buff is worth to the bot: hitting harder and staying alive first.
int buffScore(const GameBuffData& b) {
  static const int byType[14] = {0, 3, 7, 9, 6, 4, 5, 6, 7, 8, 2, 3, 1, 1};
  const int type = b.type >= 1 && b.type <= 13 ? b.type : 0;
  return byType[type] * 10 + b.quality;
}

}  // namespace

std::shared_ptr<Autoplay> Autoplay::start(Engine& engine, unsigned seed) {
  auto bot = std::make_shared<Autoplay>(seed);
  bot->input_ = &engine.service<Input>().scripted();
  engine.addFrameListener([bot](Engine& e) { bot->afterFrame(e); }, "autoplay bot");
  return bot;
}

float Autoplay::random01() {
  rng_ = rng_ * 1664525u + 1013904223u;
  return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

int Autoplay::stopUnfinished(Engine& engine) {
  if (finished_) return engine.exitCode();
  std::printf("autoplay: unfinished level=%d t=%.2f\n", level_, engine.time());
  std::fflush(stdout);
  return kUnfinishedExitCode;
}

void Autoplay::finish(Engine& engine, int exitCode) {
  finished_ = true;
  letGo();
  std::fflush(stdout);
  engine.setExitCode(exitCode);
  engine.quit();
}

void Autoplay::letGo() {
  if (!held_) return;
  input_->release();
  held_ = false;
}

bool Autoplay::tapObject(Engine& engine, GameObject* obj) {
  if (!obj || !obj->activeInHierarchy()) return false;
  auto p = ui::screenCentreOf(*obj);
  if (!p) return false;
  letGo();
  input_->tap(p->x, p->y);
  uiBusyUntil_ = engine.time() + 0.1;
  return true;
}

void Autoplay::steer(Engine& engine, float angle) {
  RockerScript* rocker = RockerScript::s_instance.get();
  if (!rocker || !rocker->isEnable || engine.time() < uiBusyUntil_) {
    letGo();
    return;
  }
  // A press the joystick did not take (it was off then): press again.
  if (held_ && !rocker->m_isStartMove && engine.frameCount() - pressFrame_ > 2) {
    letGo();
    return;
  }
  const Vec3 centre = rocker->m_rockerInitPos;
  if (!held_) {
    auto p = ui::canvasToScreen({centre.x, centre.y});
    if (!p) return;
    input_->press(p->x, p->y);
    held_ = true;
    pressFrame_ = engine.frameCount();
    return;
  }
  // The knob's bearing reads 0 on the axes: keep off them.
  const float off = std::remainder(angle, 90.0f);
  if (std::fabs(off) < 0.5f) angle += off < 0 ? -0.5f : 0.5f;
  const float rad = angle * 0.017453293f;
  auto p = ui::canvasToScreen({centre.x + std::sin(rad) * kPush, centre.y + std::cos(rad) * kPush});
  if (p) input_->move(p->x, p->y);
}

std::vector<Autoplay::Hazard> Autoplay::hazards(GameScript& game) {
  std::vector<Hazard> out;
  auto add = [&out](Component& c, bool active) {
    Hazard h;
    h.radius = footprint(c.gameObject(), h.centre);
    h.active = active;
    if (h.radius > 0) out.push_back(h);
  };
  if (GameObject* map = game.curMapObj.get()) {
    for (DiCi* d : spikes_.of(map)) add(*d, d->isEnable);
    for (Bomb* b : kegs_.of(map)) add(*b, true);
    for (JianSu* j : slows_.of(map)) add(*j, false);  // only slows: walked round when it is cheap
  }
  if (GameObject* fly = game.flyobjTrans.get())
    for (FireBossSkillScript* f : fires_.of(fly)) add(*f, true);
  return out;
}

void Autoplay::rebuildGrid(Engine& engine, GameScript& game, HeroScript& hero) {
  GameObject* map = game.curMapObj.get();
  if (!map) return;
  float clearance = 0.45f;
  if (auto* cc = hero.gameObject().getComponent<CharacterController>()) clearance = cc->radius;
  grid_.build(*map, clearance + 0.1f);  // room for the skin and for cutting corners
  gridDirty_ = false;
  gridBuiltAt_ = engine.time();
  path_.clear();
  replanAt_ = 0;
}

void Autoplay::onLevel(Engine& engine, GameScript& game, HeroScript& hero) {
  level_ = game.curMap;
  levelStart_ = engine.time();
  lastProgress_ = engine.time();
  levelCleared_ = false;
  doorSeenOpen_ = false;
  doorOpenedAt_ = -1;
  roadDoneAt_ = -1;
  reachCut_ = 0;
  stallTarget_ = nullptr;
  usedPacks_.clear();
  lastEnemyCount_ = EnemyManager::list.size();
  lastPos_ = hero.transform().position();
  lastMoveCheck_ = engine.time();
  gridDirty_ = true;
}

void Autoplay::logResult(Engine& engine, GameObject& layer) {
  GameScript* game = GameScript::s_instance.get();
  HeroScript* hero = game ? game->myHeroScript.get() : nullptr;
  died_ = hero && hero->isDie;
  const int level = trailingNumber(textOfChild(layer, "bg/Text_level"), clearedHighest_);
  std::printf("autoplay: result level=%d died=%d stuck=0 t=%.2f gold=+%d exp=+%d\n", level, died_ ? 1 : 0,
              engine.time(), trailingNumber(textOfChild(layer, "bg/gold/Text_gold"), 0),
              trailingNumber(textOfChild(layer, "bg/exp/Text_exp"), 0));
  std::fflush(stdout);
}

void Autoplay::afterFrame(Engine& engine) {
  if (finished_) return;
  const double t = engine.time();
  GameScript* game = GameScript::s_instance.get();
  if (!game) {
    // The result screen was closed and took the battle with it: there is no menu to go on to.
    if (closeClicked_ >= 0) finish(engine, 0);
    return;
  }

  // Broken data ended the battle before it could be played: not a result, a failure.
  if (!game->badInputReason.empty()) {
    std::printf("autoplay: cannot play: %s\n", game->badInputReason.c_str());
    finish(engine, kBadInputExitCode);
    return;
  }

  if (GameObject* result = findLayer<GameResultLayer>()) {
    letGo();
    if (!resultLogged_) {
      logResult(engine, *result);
      resultLogged_ = true;
      resultSeen_ = t;
    }
    // Once it has grown in; again if the first tap went nowhere.
    if ((closeClicked_ < 0 && t - resultSeen_ >= 1.0) || (closeClicked_ >= 0 && t - closeClicked_ >= 5.0))
      if (tapObject(engine, result->findChild("bg/btn_close"))) closeClicked_ = t;
    return;
  }

  HeroScript* hero = game->myHeroScript.get();
  if (hero && game->isStart && !game->isLoadMap) {
    if (game->curMap != level_) onLevel(engine, *game, *hero);
    GameObject* map = game->curMapObj.get();
    GameObject* enemys = map ? map->findChild("enemys") : nullptr;
    if (!levelCleared_ && enemys && enemys->childCount() == 0 && !hero->isDie) {
      levelCleared_ = true;
      clearedHighest_ = std::max(clearedHighest_, level_);
      lastProgress_ = t;
      std::printf("autoplay: level %d cleared t=%.2f hp=%d/%d\n", level_, t - levelStart_, hero->cur_hp,
                  hero->getAllHP());
      std::fflush(stdout);
    }
  }

  if (level_ > 0 && t - lastProgress_ > kStuckSeconds) {
    Vec3 p = hero ? hero->transform().position() : Vec3{};
    std::printf("autoplay: stuck level=%d pos=(%.2f,%.2f,%.2f) t=%.2f\n", level_, p.x, p.y, p.z, t);
    std::printf("autoplay: result level=%d died=0 stuck=1 t=%.2f gold=+0 exp=+0\n", clearedHighest_, t);
    finish(engine, kStuckExitCode);
    return;
  }

  if (t < uiBusyUntil_) return;
  if (GameObject* relive = findLayer<ReliveLayer>()) {
    tapObject(engine, relive->findChild("bg/btn_no"));
    uiBusyUntil_ = t + 1.0;
    return;
  }
  if (GameObject* talk = findLayer<GuideTalkLayer>()) {
    if (t - lastGuideTap_ >= 0.5 && tapObject(engine, talk->findChild("mask"))) lastGuideTap_ = t;
    else letGo();
    return;
  }
  if (GameBuffLayer* buff = GameBuffLayer::s_instance.get()) {
    letGo();
    if (buff->showBuffList.size() < 3) return;
    if (buffSeen_ < 0) buffSeen_ = t;
    if (t - buffSeen_ < 0.6) return;  // the panel grows in first
    size_t best = 0;
    for (size_t i = 1; i < 3; ++i)
      if (buff->showBuffList[i] && (!buff->showBuffList[best] || buffScore(*buff->showBuffList[i]) > buffScore(*buff->showBuffList[best])))
        best = i;
    tapObject(engine, buff->gameObject().findChild("bg/buff" + std::to_string(best)));
    uiBusyUntil_ = t + 0.5;
    buffSeen_ = t;  // tapped again later if the screen is still there
    return;
  }
  buffSeen_ = -1;

  if (!hero || !game->isStart || game->isLoadMap || game->isGameOver || hero->isDie) {
    letGo();
    return;
  }
  battleFrame(engine, *game, *hero);
}

bool Autoplay::steerTowards(Engine& engine, Vec3 from, Vec3 to) {
  const double t = engine.time();
  if (t >= replanAt_ || path_.empty() || flatDistance(to, pathGoal_) > 1.0f) {
    auto path = grid_.findPath(from, to);
    replanAt_ = t + 0.3;
    pathGoal_ = to;
    pathFailed_ = !path;
    if (path) path_ = std::move(*path);
    else path_.clear();
  }
  if (path_.empty()) return false;
  while (path_.size() > 1 && flatDistance(from, path_.front()) < 0.3f) path_.erase(path_.begin());
  steer(engine, bearing(from, path_.front()));
  return true;
}

void Autoplay::battleFrame(Engine& engine, GameScript& game, HeroScript& hero) {
  const double t = engine.time();
  const Vec3 pos = hero.transform().position();
  // A skill that holds the stick: a release now would start an attack over it and cut it short.
  if (HeroActionBase* action = hero.heroActionBase.get(); action && action->isSkilling) return;

  // The door opens with an animation: look again once it is out of the way.
  if (game.isOpenDooring && !doorSeenOpen_) {
    doorSeenOpen_ = true;
    doorOpenedAt_ = t;
  }
  MoveRoad3* plate = nullptr;
  for (MoveRoad3* p : plates_.of(game.curMapObj.get())) {
    if (p->isTrue && !p->isMoveEnd) plate = p;
    if (p->isTrue && p->isMoveEnd && roadDoneAt_ < 0) roadDoneAt_ = t;  // its gate opens now
  }
  if (roadDoneAt_ >= 0 && t - roadDoneAt_ >= 1.2 && gridBuiltAt_ < roadDoneAt_ + 1.2) gridDirty_ = true;
  if (gridDirty_ || (doorOpenedAt_ >= 0 && t - doorOpenedAt_ >= 1.2 && gridBuiltAt_ < doorOpenedAt_ + 1.2) ||
      (plate && t - gridBuiltAt_ >= 2.0) || (pathFailed_ && t - gridBuiltAt_ >= 3.0))
    rebuildGrid(engine, game, hero);

  // Progress: a kill.
  std::vector<EnemyScript*> enemies;
  for (const auto& r : EnemyManager::list)
    if (GameObject* obj = r.get())
      if (EnemyScript* e = obj->getComponent<EnemyScript>(); e && !e->isDie) enemies.push_back(e);
  if (EnemyManager::list.size() < lastEnemyCount_) {
    lastProgress_ = t;
    reachCut_ = 0;
  }
  lastEnemyCount_ = EnemyManager::list.size();

  // Hazards: step out of what hurts now, and walk around all of them.
  const std::vector<Hazard> hz = hazards(game);
  if (t >= replanAt_) {
    grid_.clearCosts();
    for (const Hazard& h : hz) grid_.addCost(h.centre, h.radius + 0.4f, h.active ? 12.0f : 6.0f);
  }
  for (const Hazard& h : hz)
    if (h.active && flatDistance(pos, h.centre) < h.radius + 0.35f) {
      const float away = flatDistance(pos, h.centre) < 0.05f ? random01() * 360 : bearing(h.centre, pos);
      steer(engine, safeBearing(grid_, pos, away));
      return;
    }

  // Projectiles on their way here: a quick sidestep.
  if (t < dodgeUntil_) {
    steer(engine, safeBearing(grid_, pos, dodgeAngle_));
    return;
  }
  if (GameObject* fly = game.flyobjTrans.get()) {
    for (EnemyFlyObj* s : shots_.of(fly)) {
      const Vec3 p = s->transform().position();
      Vec3 f = s->transform().forward();
      f.y = 0;
      const float len = std::sqrt(f.x * f.x + f.z * f.z);
      if (len < 1e-3f) continue;
      f = f * (1.0f / len);
      const Vec3 r{pos.x - p.x, 0, pos.z - p.z};
      const float along = r.x * f.x + r.z * f.z;
      if (along <= 0 || along > s->speed * 0.7f) continue;
      const Vec3 side{r.x - f.x * along, 0, r.z - f.z * along};
      const float miss = std::sqrt(side.x * side.x + side.z * side.z);
      if (miss > 1.0f) continue;
      Vec3 out = miss > 0.05f ? side : Vec3{f.z, 0, -f.x};
      dodgeAngle_ = bearing({0, 0, 0}, out);
      dodgeUntil_ = t + 0.3;
      steer(engine, safeBearing(grid_, pos, dodgeAngle_));
      return;
    }
  }

  // Wedged against something: a short walk in another direction.
  if (t < unstickUntil_) {
    steer(engine, safeBearing(grid_, pos, unstickAngle_));
    return;
  }

  std::optional<Vec3> goal;
  const int maxHp = std::max(1, hero.getAllHP());
  const float hpShare = static_cast<float>(hero.cur_hp) / static_cast<float>(maxHp);
  // Health packs when hurt.
  if (hpShare < 0.45f) {
    float best = 1e9f;
    if (GameObject* map = game.curMapObj.get()) {
      for (BloodBag* b : packs_.of(map)) {
        GameObject* obj = &b->gameObject();
        if (usedPacks_.count(obj)) continue;
        const float d = flatDistance(pos, obj->transform().position());
        if (d < 0.8f) {
          usedPacks_.insert(obj);
          continue;
        }
        if (d < best) {
          best = d;
          goal = obj->transform().position();
        }
      }
    }
  }

  // The nearest enemy at a finite distance: from a position at 1e38 (or NaN) there is none.
  EnemyScript* nearest = nullptr;
  float nd = std::numeric_limits<float>::infinity();
  if (!goal) {
    for (EnemyScript* e : enemies) {
      const Vec3 d = e->transform().position() - pos;
      const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (dist < nd) {
        nd = dist;
        nearest = e;
      }
    }
  }
  if (nearest) {
    const bool ranged = hero.getAtkRange() > kRangedReach;
    // Shooting from afar without the target losing health (shots that do not land): closer.
    if (!ranged || nearest != stallTarget_ || nearest->cur_hp != stallHp_) {
      if (nearest == stallTarget_ && nearest->cur_hp < stallHp_) reachCut_ = 0;  // they land again
      stallTarget_ = nearest;
      stallHp_ = nearest->cur_hp;
      stallSince_ = t;
    } else if (t - stallSince_ > 3.0) {
      // Never into the target's arms: a ranged hero keeps 3 m, and tries another spot instead.
      const float most = std::max(0.0f, hero.getAtkRange() - 3.0f);
      if (reachCut_ >= most) {
        unstickAngle_ = bearing(nearest->transform().position(), pos) + (random01() < 0.5f ? 90.0f : -90.0f);
        unstickUntil_ = t + 0.6;
      }
      reachCut_ = std::min(reachCut_ + 1.5f, most);
      stallSince_ = t;
    }
    const float reach = hero.getAtkRange() - reachCut_;
    // Melee heroes close in as far as bodies allow (a big boss keeps them at arm's length).
    bool canHit = nearest && nd <= reach - (ranged ? 0.25f : 0.05f);
    if (canHit && ranged) {
      // Arrows and bolts stop at walls.
      const Vec3 eye{pos.x, 1.0f, pos.z};
      const Vec3 target = nearest->transform().position();
      Vec3 dir{target.x - pos.x, 0, target.z - pos.z};
      const float len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
      RaycastHit hit;
      if (len > 0.01f && Physics::instance().raycast(eye, dir * (1.0f / len), len, &hit, false) && hit.collider &&
          hit.collider->gameObject().compareTag("Wall") && !componentAs<CharacterController>(hit.collider))
        canHit = false;
    }
    if (canHit) {
      // In reach: stand, so that the hero attacks; a full mana bar is fired by a short touch.
      HeroActionBase* action = hero.heroActionBase.get();
      const bool skillReady = hero.heroConfigData && hero.heroConfigData->type != static_cast<int>(HeroType::Assassin) &&
                              hero.cur_mp >= static_cast<float>(hero.getAllMP()) && !(action && action->isSkilling) &&
                              // The mage's skill started over a running attack can be cut by it.
                              !(hero.heroConfigData->type == static_cast<int>(HeroType::Mage) &&
                                hero.heroAction == HeroAction::Attack);
      if (skillReady && !held_ && t >= nextSkillTap_) {
        nextSkillTap_ = t + 2.0;  // a touch restarts the attack: not too often
        RockerScript* rocker = RockerScript::s_instance.get();
        if (rocker && rocker->isEnable) {
          if (auto p = ui::canvasToScreen({rocker->m_rockerInitPos.x, rocker->m_rockerInitPos.y})) {
            input_->tap(p->x, p->y);  // down and up again inside the dead zone: a release
            uiBusyUntil_ = t + 0.05;
          }
        }
      } else {
        letGo();
      }
      lastMoveCheck_ = t;
      lastPos_ = pos;
      return;
    }
    goal = nearest->transform().position();
  }
  if (!goal && game.isOpenDooring) {
    if (GameObject* map = game.curMapObj.get())
      if (GameObject* tp = map->findChild("TP")) goal = tp->transform().position();
  }
  if (!goal) {
    letGo();
    lastMoveCheck_ = t;
    lastPos_ = pos;
    return;
  }

  if (!steerTowards(engine, pos, *goal)) {
    // No way there: a turning road may have to be brought round first.
    if (plate) {
      const Vec3 at = plate->transform().position();
      if (flatDistance(pos, at) < 0.5f) {
        letGo();
        lastMoveCheck_ = t;
        lastPos_ = pos;
        return;
      }
      if (!steerTowards(engine, pos, at)) steer(engine, safeBearing(grid_, pos, bearing(pos, at)));
    } else {
      steer(engine, safeBearing(grid_, pos, bearing(pos, *goal)));
    }
  }

  // Not getting anywhere while walking: try another direction for a moment.
  if (t - lastMoveCheck_ >= 1.0) {
    if (held_ && flatDistance(pos, lastPos_) < 0.3f) {
      unstickAngle_ = random01() * 360;
      unstickUntil_ = t + 0.5;
      path_.clear();
    }
    lastMoveCheck_ = t;
    lastPos_ = pos;
  }
}

}  // namespace fh::app
