#pragma once
// A world for the progression pages: a store seeded first, then the start scene and the real main
// menu (without the splash) over the shipped tables and templates, with a fixture folder of
// tests/resources/Progression ahead of them where a test needs other table rows. Helpers read
// toasts, the sounds that play, texts and scales, and press buttons the way a player does (only
// shown ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/battle/GameScript.h"
#include "game/battle/RockerScript.h"
#include "game/common/AudioScript.h"
#include "game/data/LanguageManager.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/platform/PlatformUtil.h"
#include "game/progression/AchievementLayer.h"
#include "game/progression/HeroLayer.h"
#include "game/progression/RewardLayer.h"
#include "game/progression/ShopLayer.h"
#include "game/shell/ChoiceModeLayer.h"
#include "game/shell/Global.h"
#include "game/shell/LayerManager.h"
#include "game/shell/MainLayer.h"
#include "game/shell/ToastScript.h"
#include "support/harness.h"
#include "tests/game/data/UserDataFixture.h"

namespace progression_test {

inline void resetState() {
  EnemyManager::removeAllEnemy();
  GameScript::s_instance = {};
  RockerScript::s_instance = {};
  LayerManager::lastLayer.clear();
  Global::s_instance = {};
  MainLayer::s_instance = {};
  HeroLayer::s_instance = {};
  ShopLayer::s_instance = {};
  AchievementLayer::s_instance = {};
  ToastScript::s_canvas = {};
  PlatformUtil::s_instance.reset();
  AudioScript::toastHook = nullptr;
  userdata_test::resetProfileState();
}

class ProgressionTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetState();
    world = std::make_unique<fh::test::TestWorld>();
  }
  void TearDown() override {
    world.reset();
    resetState();
  }

  // Rows of tests/resources/Progression/<name>/datas replace the shipped tables of those names.
  void useTables(const std::string& name) {
    fh::resources().pushFrontRoot(std::filesystem::path(FH_TEST_RESOURCES_DIR) / "Progression" / name);
    resetAllTables();
  }

  // The store as a previous run left it; the tutorial is over unless a test says otherwise.
  void seed(const std::map<std::string, int>& ints) {
    fh::KeyValueStore& store = fh::KeyValueStore::shared();
    if (!ints.count("guideStep")) store.setInt("guideStep", 4);
    for (const auto& [key, value] : ints) store.setInt(key, value);
  }

  // The start scene (profile read from the store) and the main menu, settled.
  MainLayer* startMenu(const std::map<std::string, int>& ints = {}) {
    seed(ints);
    EXPECT_TRUE(Global::buildStartScene(false));
    world->step();
    LayerManager::showLayer(LayerManager::Layer::MainLayer, true, false);
    world->step(2);
    return MainLayer::s_instance.get();
  }

  // A tab page as the menu's tab opens it, once its fly-in is over.
  HeroLayer* openHero() {
    MainLayer::s_instance->onClickHero();
    world->runFor(0.8f);
    return HeroLayer::s_instance.get();
  }
  ShopLayer* openShop() {
    MainLayer::s_instance->onClickShop();
    world->runFor(0.8f);
    return ShopLayer::s_instance.get();
  }
  AchievementLayer* openAchievements() {
    MainLayer::s_instance->onClickAchievement();
    world->runFor(0.8f);
    return AchievementLayer::s_instance.get();
  }
  // Back to the main tab (the pages close) so that the next open builds a page afresh.
  void closePages() {
    MainLayer::s_instance->onClickMain();
    world->runFor(0.5f);
  }

  // The texts of the toasts now floating, oldest first.
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    if (fh::GameObject* high = world->find("Canvas_High"))
      for (const auto& child : high->children())
        if (child->name() == "Toast" && !child->isDestroying()) out.push_back(textOf(child.get(), "Text"));
    return out;
  }
  // Effect players playing this clip now (a sound started this frame counts).
  int soundsPlaying(const std::string& clip) {
    int n = 0;
    if (AudioScript* audio = AudioScript::s_audioScript.get())
      for (const auto& player : audio->m_soundPlayer)
        if (fh::AudioSource* p = player.get(); p && p->isPlaying() && p->clip() && p->clip()->name() == clip) ++n;
    return n;
  }
  void stopSounds() {
    if (AudioScript* audio = AudioScript::s_audioScript.get()) audio->stopSound();
  }

  static std::string textOf(fh::GameObject* root, const std::string& path) {
    fh::GameObject* o = root ? (path.empty() ? root : root->findChild(path)) : nullptr;
    fh::Text* t = o ? o->getComponent<fh::Text>() : nullptr;
    return t ? t->getText() : "<none>";
  }
  static bool shown(fh::GameObject* root, const std::string& path) {
    fh::GameObject* o = root ? (path.empty() ? root : root->findChild(path)) : nullptr;
    return o && o->transform().localScale().x != 0;
  }
  static std::string spriteOf(fh::GameObject* root, const std::string& path) {
    fh::GameObject* o = root ? (path.empty() ? root : root->findChild(path)) : nullptr;
    fh::Image* image = o ? o->getComponent<fh::Image>() : nullptr;
    return image ? image->spriteRef().name : "<none>";
  }
  // A player's press on a button: only a shown, interactable one answers.
  void press(fh::GameObject* root, const std::string& path) {
    fh::GameObject* o = root ? root->findChild(path) : nullptr;
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(shown(root, path)) << path << " is hidden";
    auto* button = o->getComponent<fh::Button>();
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(button->interactable) << path << " is disabled";
    button->click();
  }

  UserData& user() { return *UserData::getInstance(); }
  int material(MaterialType type) { return user().getMaterial(type); }
  bool logged(const std::string& part) const { return world->log().contains(part); }

  std::unique_ptr<fh::test::TestWorld> world;
};

}  // namespace progression_test
