/*
 * Runs a battle from the first map to the result. init builds the map and the heroes, then
 * setGameStart or a network message sets isStart. From then on update watches the map's enemy
 * parent; once it is empty, the buff choice or the opened door leads on, and loadNextMap changes
 * the map through a timed camera flight and mask fade. isLoadMap keeps a second change out
 * meanwhile. Normal ends and bad input meet in showResult, which isGameOver lets through once.
 */
#include "game/battle/GameScript.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/anim/Animator.h"
#include "engine/input/input.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/battle/CameraTrack.h"
#include "game/battle/GameExitLayer.h"
#include "game/battle/GameResultLayer.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/HeroActionBase.h"
#include "game/battle/HeroScript.h"
#include "game/battle/RockerScript.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/MapLevelEntity.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/MiniMapScript.h"
#include "game/net/NetEventManager.h"
#include "game/net/NetLog.h"
#include "game/shell/Consts.h"
#include "game/shell/DebugLayer.h"
#include "game/shell/Global.h"
#include "game/shell/GuideTalkLayer.h"
#include "game/shell/LayerManager.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(GameScript)

void GameScript::reflect(fh::Reflect<GameScript>& r) {
  r.field("camera_world", &GameScript::camera_world)
      .field("flyobjTrans", &GameScript::flyobjTrans)
      .field("myHeroScript", &GameScript::myHeroScript)
      .field("gameMode", &GameScript::gameMode)
      .field("isStart", &GameScript::isStart)
      .field("isLoadMap", &GameScript::isLoadMap)
      .field("isOpenDooring", &GameScript::isOpenDooring)
      .field("ping", &GameScript::ping)
      .field("curMapObj", &GameScript::curMapObj)
      .field("curEnemyParentTrans", &GameScript::curEnemyParentTrans)
      .field("cur_Theme", &GameScript::cur_Theme)
      .field("curMap", &GameScript::curMap)
      .readable("heroCount", [](const GameScript& g) { return static_cast<int>(g.heroList.size()); })
      .readable("isGameOver", [](const GameScript& g) { return g.isGameOver; })
      .readable("badInputReason", [](const GameScript& g) { return g.badInputReason; })
      .handler("setGameStart", &GameScript::setGameStart)
      .handler("loadNextMap", &GameScript::loadNextMap)
      .handler("onInvoke_loadMapEnd", &GameScript::onInvoke_loadMapEnd)
      .handler("openDoor", &GameScript::openDoor)
      .handler("heroDie", &GameScript::heroDie)
      .handler("heroRelive", &GameScript::heroRelive)
      .handler("gameResult", &GameScript::gameResult)
      .handler("refreshPing", &GameScript::refreshPing);
}

namespace {

void setRockerShow(bool show) {
  if (RockerScript* rocker = RockerScript::s_instance.get()) rocker->setIsShow(show);
}

void setMiniMapShow(bool show) {
  if (MiniMapScript* miniMap = MiniMapScript::s_instance.get()) miniMap->setIsShow(show);
}

// "x,y,z" in the invariant form; false unless exactly three numbers.
bool parseHighPoint(const std::string& text, fh::Vec3& out) {
  std::vector<std::string> parts;
  CommonUtil::splitStr(text, parts, ',');
  if (parts.size() != 3) return false;
  float v[3];
  for (size_t i = 0; i < 3; ++i) {
    const char* begin = parts[i].c_str();
    char* end = nullptr;
    errno = 0;
    v[i] = std::strtof(begin, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // Rejects a part with no number, with anything but blanks after it, or out of float range.
    // "0,18,-15" passes; "0,18" has too few parts and "0,18m,-15" has a stray letter.
    if (end == begin || !end || *end != '\0' || errno == ERANGE) return false;
  }
  // Written only after all three parts have parsed, so a false return leaves out unchanged.
  out = {v[0], v[1], v[2]};
  return true;
}

// An enemy counts as alive while its ref still leads to an object; entries of destroyed enemies
// give null, and health is not looked at.
bool anyEnemyAlive() {
  for (const auto& r : EnemyManager::list)
    if (r.get()) return true;
  return false;
}

}  // namespace

// Theme 1, map 3 gives "Prefabs/maps/map1/Scence3"; the spelling has to match the template paths.
std::string GameScript::mapPath(int theme, int map) {
  return "Prefabs/maps/map" + std::to_string(theme) + "/Scence" + std::to_string(map);
}

std::string GameScript::heroTemplatePath(int heroId) { return "Prefabs/Hero/Hero" + std::to_string(heroId); }

// Goes on after the first missing part, so the log names all of them at once. A level cannot be
// finished without these: an empty "enemys" marks it cleared, and openDoor animates "map/door".
bool GameScript::checkMap(fh::GameObject* map, const std::string& path) const {
  bool ok = true;
  if (!map->findChild("enemys")) {
    fh::log().error("GameScript: map {} has no child \"enemys\"", path);
    ok = false;
  }
  fh::GameObject* door = map->findChild("map/door");
  if (!door) {
    fh::log().error("GameScript: map {} has no child \"map/door\"", path);
    ok = false;
  } else if (!door->getComponent<fh::Animator>()) {
    fh::log().error("GameScript: the door \"map/door\" of map {} has no Animator", path);
    ok = false;
  }
  return ok;
}

void GameScript::init(const std::vector<int32_t>& userList, const std::vector<int32_t>& heroIdList) {
  if (userList.size() != heroIdList.size())
    fh::log().error("GameScript.init: {} users but {} hero ids; the extra entries are left out", userList.size(),
                    heroIdList.size());
  // The two lists belong together by index, so only the common length can be used: two users with
  // one hero id give one hero.
  const size_t count = std::min(userList.size(), heroIdList.size());

  // 1. Every battle starts at theme 1, level 1, whatever the menu showed.
  loadMap(1, 1);

  // 2. Two players: the HUD's buttons stay covered until the server starts the battle.
  if (userList.size() > 1) {
    // The cover switched on here is lifted by the GameMode2Start message in onNetEvent.
    gameMode = GameMode::Double;
    if (GameUIScript* hud = GameUIScript::s_instance.get())
      if (fh::GameObject* block = hud->touchBlock.get()) block->setActive(true);
  }

  // 3. The heroes, in order.
  for (size_t i = 0; i < count; ++i) {
    const int heroId = heroIdList[i];
    const std::string path = heroTemplatePath(heroId);
    // Checked before the template is built, so an unknown id leaves no half-made hero behind. The
    // battle then ends with level 0, meaning no level passed.
    if (!HeroConfigEntity::getInstance()->getDataById(heroId)) {
      endOnBadInput(0, "hero id " + std::to_string(heroId) + " has no row in datas/hero");
      return;
    }
    fh::Ref<fh::GameObject> obj = fh::Prefab::instantiate(path, &gameObject());
    HeroScript* hero = obj ? obj->getComponent<HeroScript>() : nullptr;
    if (!hero) {
      if (obj) fh::GameObject::destroy(obj);
      endOnBadInput(0, obj ? "hero template " + path + " has no HeroScript"
                           : "no hero template " + path + " for hero id " + std::to_string(heroId));
      return;
    }
    hero->init(userList[i], heroId);
  }
}

void GameScript::setGameStart() {
  // Set before the early returns below, so a missing talk layer or a finished tutorial cannot keep
  // the battle from starting.
  isStart = true;
  // A battle whose progress will not be kept says so as it starts.
  if (const std::string& warning = UserData::getInstance()->notSavingWarning; !warning.empty())
    ToastScript::show(warning);
  if (UserData::getInstance()->getGuideStep() != GuideStep::FirstEnterGame) return;
  fh::GameObject* layer = LayerManager::showLayer(LayerManager::Layer::GuideTalkLayer, true, false);
  GuideTalkLayer* talk = layer ? layer->getComponent<GuideTalkLayer>() : nullptr;
  if (!talk) {
    // Without the talk box the player must not be left without a joystick.
    fh::log().error("GameScript.setGameStart: the layer GuideTalkLayer could not be shown; tutorial text skipped");
    return;
  }
  // The talk layer is the holder, and the callback releases the joystick in the same name when the
  // talk is over.
  RockerScript::hold(layer);
  fh::Ref<fh::GameObject> talkObj = layer->ref();
  talk->init({Consts::guide_tip_drag, Consts::guide_tip_raise}, [talkObj] { RockerScript::release(talkObj.get()); });
}

void GameScript::loadNextMap() {
  if (isGameOver) {
    fh::log().info("GameScript.loadNextMap: the battle has ended; ignored");
    return;
  }
  // A second teleport request while the map changes would skip a level.
  if (isLoadMap) {
    fh::log().info("GameScript.loadNextMap: a map change is already running; ignored");
    return;
  }
  // A missing row for the next level means the theme is finished: with rows for levels 1 to 10,
  // the request after level 10 finds no 11 and ends the battle.
  if (!MapLevelEntity::getInstance()->getDataById(cur_Theme, curMap + 1)) {
    gameResult();
    return;
  }
  curMap += 1;
  loadMap(cur_Theme, curMap);
}

// The first map appears at once. A later one takes about 3 s: the camera flies until 1.5 s, the
// mask closes until 2 s, the maps are swapped behind it, control returns at 2.5 s and the mask is
// clear at 3 s.
void GameScript::loadMap(int theme, int map) {
  const std::string path = mapPath(theme, map);
  const bool first = !curMapObj.valid();

  // Check what the transition needs before anything is torn down.
  if (!fh::Prefab::load(path)) {
    // The levels before this one have been passed, so the result is given map - 1 and still pays
    // for them.
    endOnBadInput(map - 1, "no map template " + path + " (theme " + std::to_string(theme) + ", level " +
                               std::to_string(map) + ")");
    return;
  }
  fh::Vec3 highPoint;
  if (!first) {
    // The flight's goal is stored with the level being left: going to level 4 reads the point from
    // the row of level 3.
    const MapLevelData* left = MapLevelEntity::getInstance()->getDataById(theme, map - 1);
    if (!left) {
      endOnBadInput(map - 1, "datas/mapLevel has no row for theme " + std::to_string(theme) + " level " +
                                 std::to_string(map - 1) + " (camareHighPoint)");
      return;
    }
    if (!parseHighPoint(left->camareHighPoint, highPoint)) {
      endOnBadInput(map - 1, "datas/mapLevel row theme " + std::to_string(theme) + " level " + std::to_string(map - 1) +
                                 ": camareHighPoint '" + fh::textExcerpt(left->camareHighPoint) + "' is not x,y,z");
      return;
    }
  }

  // 1.
  isOpenDooring = false;
  if (fh::GameObject* fly = flyobjTrans.get())
    for (const auto& child : fly->children()) fh::GameObject::destroy(child.get());
  if (MiniMapScript* miniMap = MiniMapScript::s_instance.get()) miniMap->setMap(theme, map);
  for (const auto& h : heroScriptList)
    if (HeroScript* hero = h.get()) hero->isTouchTP = false;
  // Kept for swapMap, because curMapObj is overwritten there. The old map stays in view during the
  // flight and goes only when the mask covers the screen.
  fh::Ref<fh::GameObject> oldMap = curMapObj;
  cur_Theme = theme;
  curMap = map;

  // 2. First map of the battle: no transition.
  if (first) {
    curMapObj = fh::Prefab::instantiate(path, &gameObject());
    if (!curMapObj || !checkMap(curMapObj.get(), path)) {
      endOnBadInput(map - 1, "map " + path + " could not be built");
      return;
    }
    curEnemyParentTrans = curMapObj->findChild("enemys")->ref();
    setStageDisplay();
    return;
  }

  // 3. The transition.
  isLoadMap = true;
  // Must be empty during the change. The enemies are destroyed just below, and checkLevelClear
  // would otherwise take the emptied old map for a level won. onInvoke_loadMapEnd sets it for the
  // new map.
  curEnemyParentTrans = {};
  // Released in the name of this same object by onInvoke_loadMapEnd.
  RockerScript::hold(&gameObject());
  setMiniMapShow(false);
  // Counting down by index stays within bounds even if destroying an enemy removes its own entry
  // from the list.
  for (size_t i = EnemyManager::list.size(); i-- > 0;) {
    fh::GameObject* obj = EnemyManager::list[i].get();
    if (!obj) continue;
    if (EnemyScript* e = obj->getComponent<EnemyScript>()) e->destroy();
    else fh::GameObject::destroy(obj);
  }
  EnemyManager::list.clear();
  setMaskShown(true);
  // The mask is active but clear during the flight, and fadeOut starts from this stored value.
  setMaskAlpha(0.0f);
  setRockerShow(false);
  if (HeroScript* me = myHeroScript.get()) me->setBloodIsShow(false);
  // Following would set the camera back to the hero every frame and undo the flight. fadeIn
  // switches it on again.
  if (CameraTrack* track = CameraTrack::s_instance.get()) track->isEnable = false;

  fh::GameObject* cam = camera_world ? &camera_world->gameObject() : nullptr;
  if (!cam)
    if (CameraTrack* track = CameraTrack::s_instance.get()) cam = &track->gameObject();

  // The steps are defined last to first, because each is passed to the one before it as its
  // completion: flight, fadeOut, swapMap, fadeIn. They run after loadMap has returned, so each
  // takes a ref and stops if the battle has gone.
  fh::Ref<GameScript> self = ref<GameScript>();
  auto fadeIn = [self] {  // i.
    GameScript* g = self.get();
    if (!g) return;
    if (HeroScript* me = g->myHeroScript.get()) me->setBloodIsShow(true);
    if (CameraTrack* track = CameraTrack::s_instance.get()) track->isEnable = true;
    g->setMaskShown(false);
  };
  auto swapMap = [self, oldMap, path, map, fadeIn] {  // h.
    GameScript* g = self.get();
    if (!g) return;
    // The mask is opaque at this point, so neither the swap nor the jump of heroes and camera is
    // seen.
    fh::GameObject::destroy(oldMap);
    setMiniMapShow(true);
    g->curMapObj = fh::Prefab::instantiate(path, &g->gameObject());
    const bool ok = g->curMapObj && g->checkMap(g->curMapObj.get(), path);
    for (const auto& h : g->heroList)
      if (fh::GameObject* hero = h.get()) hero->transform().setPosition({0, 0, 0});
    const float from = g->changeMapMaskAlpha;
    fh::Tween::value(from, 0.0f, 1.0f, [self](float a) {
      if (GameScript* gs = self.get()) gs->setMaskAlpha(a);
    })
        .setTarget(&g->gameObject())
        .setEase(fh::Ease::InCubic)
        .onComplete(fadeIn);
    fh::GameObject* camObj = g->camera_world ? &g->camera_world->gameObject() : nullptr;
    if (!camObj)
      if (CameraTrack* track = CameraTrack::s_instance.get()) camObj = &track->gameObject();
    // A fixed pose that suits heroes standing at the origin. The offset kept in CameraTrack takes
    // over when fadeIn enables following again.
    if (camObj) {
      camObj->transform().setEulerAngles({45, 0, 0});
      camObj->transform().setLocalPosition({0, 18, -15});
    }
    // Comes half way through the 1 s fade, so play resumes before the picture is clear: InCubic
    // has by then moved the mask only from 1 to 0.875.
    g->invoke("onInvoke_loadMapEnd", 0.5f);
    g->setStageDisplay();
    // Comes last, when the fade and the delayed call are already under way, so the mask still
    // clears when a bad map ends the battle.
    if (!ok) g->endOnBadInput(map - 1, "map " + path + " could not be built");
  };
  auto fadeOut = [self, swapMap] {  // g.
    GameScript* g = self.get();
    if (!g) return;
    fh::Tween::value(g->changeMapMaskAlpha, 1.0f, 0.5f, [self](float a) {
      if (GameScript* gs = self.get()) gs->setMaskAlpha(a);
    })
        .setTarget(&g->gameObject())
        .setEase(fh::Ease::OutCubic)
        .onComplete(swapMap);
  };
  // f.
  if (cam) {
    fh::Tween::rotate(cam, fh::Vec3{90, 0, 0.5f}, 1.5f).setEase(fh::Ease::OutSine);
    // The turn and the move both last 1.5 s; only the move carries the completion, so fadeOut
    // starts once.
    fh::Tween::move(cam, highPoint, 1.5f).setEase(fh::Ease::OutSine).onComplete(fadeOut);
  } else {
    // No camera to fly: keep the same timing.
    fh::Tween::value(0.0f, 1.0f, 1.5f, [](float) {}).setTarget(&gameObject()).onComplete(fadeOut);
  }
}

// Gives the new level to the player. Setting the enemy parent here also restarts the check in
// checkLevelClear; if the map has no "enemys" the ref stays empty and the level is never taken for
// cleared.
void GameScript::onInvoke_loadMapEnd() {
  isLoadMap = false;
  RockerScript::release(&gameObject());
  setRockerShow(true);
  fh::GameObject* map = curMapObj.get();
  fh::GameObject* enemys = map ? map->findChild("enemys") : nullptr;
  curEnemyParentTrans = enemys ? enemys->ref() : fh::Ref<fh::GameObject>{};
}

void GameScript::openDoor() {
  // A buff picked behind the result screen opens nothing.
  if (isGameOver) return;
  // Set before the door is looked up, so the door counts as opening even when its animation cannot
  // be played.
  isOpenDooring = true;
  AudioScript::play("Audios/openDoor");
  fh::GameObject* map = curMapObj.get();
  fh::GameObject* door = map ? map->findChild("map/door") : nullptr;
  fh::Animator* animator = door ? door->getComponent<fh::Animator>() : nullptr;
  if (!animator) {
    fh::log().error("GameScript.openDoor: map {} has no animated \"map/door\"", mapPath(cur_Theme, curMap));
    return;
  }
  animator->playFromStart("door_open");
}

// Leaves out heroes that are gone, dead or hidden. The returned list is one member shared by all
// calls and refilled by the next one, so callers must use it at once and keep neither the
// reference nor the pointers.
const std::vector<fh::GameObject*>& GameScript::getCanBeHitHeroList() const {
  std::vector<fh::GameObject*>& out = canBeHitHeroes_;  // refilled: enemies ask every frame
  out.clear();
  for (const auto& h : heroList) {
    fh::GameObject* obj = h.get();
    if (!obj) continue;
    HeroScript* hero = obj->getComponent<HeroScript>();
    if (!hero || hero->isDie) continue;
    HeroActionBase* action = hero->heroActionBase.get();
    // Falls back to a lookup when the hero's own ref is empty; a hero without any action component
    // counts as visible.
    if (!action) action = obj->getComponent<HeroActionBase>();
    if (action && action->isHideBody) continue;
    out.push_back(obj);
  }
  return out;
}

// Gives null when no living ref carries the id, so callers have to test the result, as the message
// handlers below do.
HeroScript* GameScript::getHeroById(int userId) const {
  for (const auto& h : heroScriptList)
    if (HeroScript* hero = h.get(); hero && hero->userId == userId) return hero;
  return nullptr;
}

void GameScript::heroDie() { gameResult(); }

void GameScript::heroRelive() {
  if (HeroScript* me = myHeroScript.get()) me->relive();
}

// The current level counts only when no enemy is left: dying on level 5 among enemies reports 4,
// leaving after the last one has gone reports 5.
void GameScript::gameResult() { showResult(anyEnemyAlive() ? curMap - 1 : curMap); }

// level is the highest level passed, raised to 0 if negative. badInputReason keeps the first
// reason; later ones are only logged.
void GameScript::endOnBadInput(int level, const std::string& reason) {
  fh::log().error("GameScript: the battle cannot go on: {}", reason);
  if (badInputReason.empty()) badInputReason = reason;
  showResult(level < 0 ? 0 : level);
}

void GameScript::showResult(int level) {
  // A battle pays once: a later end (a death behind the result screen) is ignored.
  if (isGameOver) {
    fh::log().info("GameScript.gameResult: the battle has already ended; ignored");
    return;
  }
  // Set before the work below, so a call that arrives while the battle is being stopped already
  // returns at the check above.
  isGameOver = true;
  // Behind the result nobody fights on: what was under way stops here.
  for (const auto& h : heroScriptList)
    if (HeroScript* hero = h.get()) hero->standStill();
  for (const auto& e : EnemyManager::list)
    if (fh::GameObject* obj = e.get())
      if (EnemyScript* enemy = obj->getComponent<EnemyScript>()) enemy->standStill();
  // An open exit question lies on a higher canvas than the result and could still be answered, so
  // it is removed first.
  if (GameExitLayer* exitLayer = GameExitLayer::s_instance.get()) fh::GameObject::destroy(&exitLayer->gameObject());
  fh::GameObject* layer = LayerManager::showLayer(LayerManager::Layer::GameResultLayer, false, false);
  GameResultLayer* result = layer ? layer->getComponent<GameResultLayer>() : nullptr;
  if (!result) {
    fh::log().error("GameScript.gameResult: the layer GameResultLayer could not be shown (theme {}, level {})",
                    cur_Theme, level);
    return;
  }
  result->init(cur_Theme, level);
}

// Reads the same JSON value in two steps: first the common part with the Tag, then the whole
// message in the type that the tag calls for.
void GameScript::onNetEvent(const std::string& data) {
  // A message that is not what it claims is logged and dropped here; nothing of the battle changes.
  S2CBaseData base;
  std::string error;
  nlohmann::json value;
  if (!netjson::parseMessageJson(data, value, error) || !readMessage(value, base, error)) {
    fh::log().error("GameScript.onNetEvent: message is not a JSON object: {} ({}) from {}", NetLog::shown(data), error,
                    NetLog::serverName());
    return;
  }
  auto readOrLog = [&](S2C_BroadcastState& msg) {
    if (readMessage(value, msg, error)) return true;
    fh::log().error("GameScript.onNetEvent: bad message ({}): {} from {}", error, NetLog::shown(data),
                    NetLog::serverName());
    return false;
  };
  using T = CSParam::NetTag;
  // An unknown name gives an empty optional, which equals none of the tags and so reaches the last
  // branch.
  const std::optional<T> tag = CSParam::tagFromName(base.Tag);
  if (tag == T::BroadcastState) {
    S2C_BroadcastState msg;
    if (!readOrLog(msg)) return;
    // The time runs from one BroadcastState to the next. While beforeBroadcastTime is 0 there is
    // no earlier message to measure from, so the first one only starts the clock.
    if (beforeBroadcastTime != 0) ping = CommonUtil::jishi_end();
    beforeBroadcastTime = CommonUtil::jishi_start();
    const int self = UserData::getInstance()->getUserId();
    // The local hero is left out here, while GetUserState below applies the state to every hero it
    // lists.
    for (const BroadcastStateData& d : msg.list)
      if (HeroScript* hero = getHeroById(d.UserId); hero && hero->userId != self) hero->broadcastState(d);
  } else if (tag == T::GameMode2Start) {
    if (GameUIScript* hud = GameUIScript::s_instance.get())
      if (fh::GameObject* block = hud->touchBlock.get()) block->setActive(false);
    isStart = true;
  } else if (tag == T::GetUserState) {
    S2C_BroadcastState msg;
    if (!readOrLog(msg)) return;
    for (const BroadcastStateData& d : msg.list)
      if (HeroScript* hero = getHeroById(d.UserId)) hero->broadcastState(d);
  } else if (tag == T::EnterNextMap) {
    // The checks in loadNextMap cover this path too, so a repeated message during a map change
    // does not skip a level.
    loadNextMap();
  } else {
    fh::log().info("未知tag，不予处理：{}", NetLog::shown(data));
  }
}

void GameScript::refreshPing() {
  if (DebugLayer* panel = DebugLayer::s_instance.get())
    if (fh::Text* text = panel->Text_ping.get()) text->setText("ping:" + std::to_string(ping));
}

// Shows the current level and the one after it, so level 4 fills the two places with 4 and 5.
void GameScript::setStageDisplay() {
  GameUIScript* hud = GameUIScript::s_instance.get();
  if (!hud) return;
  hud->setGuanQiaUI(curMap, hud->curGuanQia.get());
  hud->setGuanQiaUI(curMap + 1, hud->nextGuanQia.get());
}

void GameScript::setMaskAlpha(float alpha) {
  // The fades take their starting value from this field, so it is stored even when there is no
  // mask to paint.
  changeMapMaskAlpha = alpha;
  // Without a HUD (tests, a HUD template lacking the mask) the timings run all the same.
  if (GameUIScript* hud = GameUIScript::s_instance.get())
    if (fh::Image* mask = hud->changeMapMask.get()) mask->setAlpha(alpha);
}

void GameScript::setMaskShown(bool shown) {
  if (GameUIScript* hud = GameUIScript::s_instance.get())
    if (fh::Image* mask = hud->changeMapMask.get()) mask->gameObject().setActive(shown);
}

void GameScript::onCreated() {
  if (AudioScript* audio = AudioScript::getInstance()) audio->stopMusic();
  s_instance = ref<GameScript>();
  if (Global* root = Global::s_instance.get()) root->camera_world = camera_world;
  fh::Ref<GameScript> self = ref<GameScript>();
  // The handler may be called after the battle object has gone, so it holds a ref and then does
  // nothing.
  NetEventManager::addEvent(NetEventName::GameLayer, [self](const std::string& data) {
    if (GameScript* game = self.get()) game->onNetEvent(data);
  });
}

// Switches the menu's world off for the battle; closing the result screen switches it on again.
void GameScript::start() {
  if (Global* root = Global::s_instance.get())
    if (fh::GameObject* world = root->mainWorld.get()) world->setActive(false);
}

// Handles one key per frame, as each branch returns. The order of the checks decides when several
// are pressed together.
void GameScript::checkDebugKeys() {
  if (fh::Input::getKeyDown("Q")) {
    if (EnemyScript* e = EnemyManager::firstLivingEnemy()) e->die(nullptr);
    return;
  }
  HeroScript* me = myHeroScript.get();
  if (fh::Input::getKeyDown("W")) {
    if (me) me->isWuDi = true;
    ToastScript::show("开启无敌");
    return;
  }
  if (fh::Input::getKeyDown("Up")) {
    if (me && me->heroConfigData) me->heroConfigData->speed += 5;
    ToastScript::show("移速+5");
    return;
  }
  if (fh::Input::getKeyDown("Down")) {
    if (me && me->heroConfigData) {
      // Keeps the speed from falling below 2: from 5 it goes to 3, and from 3 it stops at 2.
      float speed = me->heroConfigData->speed - 2;
      if (speed <= 2) speed = 2;
      me->heroConfigData->speed = speed;
    }
    ToastScript::show("移速-2");
  }
}

// A level is won when the enemy parent has no children left, so objects under "enemys" that are
// not enemies would keep it open.
void GameScript::checkLevelClear() {
  fh::GameObject* enemys = curEnemyParentTrans.get();
  if (!enemys || enemys->childCount() > 0) return;
  // Emptied at once, so the steps below run one time per map; the next frame already returns at
  // the check above.
  curEnemyParentTrans = {};
  HeroScript* me = myHeroScript.get();
  // With a dead or missing hero the level is not recorded as passed and no door opens.
  if (isOpenDooring || !me || me->isDie) return;
  UserData::getInstance()->setPassMapLevel(cur_Theme, curMap);
  // After levels 1, 3, 5 and so on the buff screen comes first and opens the door itself when a
  // buff has been picked. After even levels the door opens right away.
  if (curMap % 2 == 1) {
    if (!LayerManager::showLayer(LayerManager::Layer::GameBuffLayer, false, false)) {
      // Without the buff choice nobody would open the door.
      fh::log().error("GameScript: the layer GameBuffLayer could not be shown after level {}; door opened", curMap);
      RockerScript::release(&gameObject());
      openDoor();
    }
  } else {
    RockerScript::release(&gameObject());
    openDoor();
  }
}

void GameScript::update() {
  // Before the start (loading cover, two-player wait) nothing but walking happens; after the
  // result nothing at all.
  if (!isFighting()) return;
  if (debugKeysEnabled) checkDebugKeys();
  checkLevelClear();
}
