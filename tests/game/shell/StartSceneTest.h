#pragma once
// A test world on the shipped templates and tables with the real start scene (application root,
// canvases, main menu, splash), every piece of process-wide state cleared before and after each
// test. Resources of an optional fixture folder under tests/resources come first.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/resources.h"
#include "engine/ui/Text.h"
#include "game/battle/GameScript.h"
#include "game/data/LanguageManager.h"
#include "game/data/Tables.h"
#include "game/enemies/EnemyManager.h"
#include "game/shell/Consts.h"
#include "game/shell/DebugLayer.h"
#include "game/shell/MainLayer.h"
#include "game/shell/SetLayer.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace shell_test {

class StartSceneTest : public ::testing::Test {
protected:
  explicit StartSceneTest(std::string fixture = "") : fixture_(std::move(fixture)) {}

  void SetUp() override {
    resetAll();
    world = std::make_unique<fh::test::TestWorld>();
    std::vector<std::filesystem::path> roots;
    if (!fixture_.empty()) roots.push_back(std::filesystem::path(FH_TEST_RESOURCES_DIR) / fixture_);
    roots.insert(roots.end(), {FH_RESOURCES_DIR, FH_GENERATED_DIR});
    fh::resources().setRoots(roots);
    ASSERT_TRUE(Global::buildStartScene());
    world->step();
  }
  void TearDown() override {
    world.reset();
    resetAll();
  }

  // The menu after the splash, past the tutorial (so that no guide covers it).
  MainLayer* menuAfterSplash() {
    UserData::getInstance()->guideStep = static_cast<int>(GuideStep::End);
    world->runFor(2.7f);
    return MainLayer::s_instance.get();
  }
  // A battle started from the menu after the splash, as the stage mode starts it, past its loading
  // cover; none when it did not start.
  GameScript* battleFromMenu() {
    MainLayer* menu = menuAfterSplash();
    if (!menu) return nullptr;
    menu->enterGame(GameMode::Single);
    world->runFor(2.5f);
    return GameScript::s_instance.get();
  }
  // The settings popup, opened as the menu's button does, after its grow-in.
  SetLayer* openSettings() {
    LayerManager::showLayer(LayerManager::Layer::SetLayer, true, false);
    world->runFor(0.5f);
    return SetLayer::s_instance.get();
  }

  std::string textAt(const std::string& path) {
    fh::Text* t = world->findComponent<fh::Text>(path);
    return t ? t->getText() : "<no text at " + path + ">";
  }
  // The texts of the toasts now floating, oldest first.
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    if (fh::GameObject* high = world->find("Canvas_High"))
      for (const auto& child : high->children())
        if (child && child->name() == "Toast" && !child->isDestroying())
          if (fh::GameObject* text = child->findChild("Text"))
            if (auto* t = text->getComponent<fh::Text>()) out.push_back(t->getText());
    return out;
  }
  std::string lastToast() {
    auto all = toasts();
    return all.empty() ? std::string() : all.back();
  }
  bool logged(const std::string& part) const { return world->log().contains(part); }

  std::unique_ptr<fh::test::TestWorld> world;

private:
  std::string fixture_;

  static void resetAll() {
    resetShellState();
    LanguageManager::reset();
    resetAllTables();
    EnemyManager::removeAllEnemy();
    Consts::isCanDebug = false;
    UserData::setMaterialChangedHandler({});
  }
};

}  // namespace shell_test
