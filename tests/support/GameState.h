#pragma once
// The game's process-wide state, cleared in one place: the battle and screen singletons, the
// living-enemy list, the profile, the tables, the shell's services and hooks, the random clock and
// the shared stores. Game tests call it before and after each test, so that none sees what an
// earlier one left. Header only: the engine's tests, which share this folder, do not link the game.
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/battle/CameraTrack.h"
#include "game/battle/GameBuffLayer.h"
#include "game/battle/GameExitLayer.h"
#include "game/battle/GameScript.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/RockerScript.h"
#include "game/common/AudioScript.h"
#include "game/common/RandomUtil.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/MiniMapScript.h"
#include "game/platform/PlatformUtil.h"
#include "game/progression/AchievementLayer.h"
#include "game/progression/HeroLayer.h"
#include "game/progression/ShopLayer.h"
#include "game/shell/ChoiceMapLayer.h"
#include "game/shell/ChoiceModeLayer.h"
#include "game/shell/Global.h"
#include "game/shell/LayerManager.h"
#include "game/shell/MainLayer.h"
#include "game/shell/NetLoading.h"
#include "game/shell/RankLayer.h"
#include "game/shell/SetLayer.h"
#include "game/shell/ToastScript.h"

namespace fh::test {

// A platform that counts the vibrations the game asks of it.
class CountingPlatform : public PlatformUtil {
public:
  int vibrations = 0;
  void vibrate() override { ++vibrations; }
};

inline void resetGameState() {
  EnemyManager::removeAllEnemy();
  GameScript::s_instance = {};
  GameUIScript::s_instance = {};
  CameraTrack::s_instance = {};
  RockerScript::s_instance = {};
  MiniMapScript::s_instance = {};
  GameBuffLayer::s_instance = {};
  GameExitLayer::s_instance = {};
  Global::s_instance = {};
  MainLayer::s_instance = {};
  ChoiceModeLayer::s_instance = {};
  ChoiceMapLayer::s_instance = {};
  RankLayer::s_instance = {};
  SetLayer::s_instance = {};
  HeroLayer::s_instance = {};
  AchievementLayer::s_instance = {};
  ShopLayer::s_instance = {};
  NetLoading::s_instance = {};
  ToastScript::s_canvas = {};
  LayerManager::lastLayer.clear();
  PlatformUtil::s_instance.reset();
  UserData::resetInstance();
  UserData::setToastHandler({});
  UserData::setMaterialChangedHandler({});
  AudioScript::toastHook = nullptr;
  resetAllTables();
  RandomUtil::setClock({});
  KeyValueStore::resetShared();
  CredentialStore::resetShared(CredentialStore::Backend::File);
}

}  // namespace fh::test
