#pragma once
// A test world with the shell's fixtures (tests/resources/Shell) searched first, and every piece
// of process-wide shell state cleared before and after each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/resources.h"
#include "game/common/AudioScript.h"
#include "game/common/TimerUtil.h"
#include "game/data/UserData.h"
#include "game/platform/PlatformUtil.h"
#include "game/shell/Global.h"
#include "game/shell/LayerManager.h"
#include "game/shell/NetLoading.h"
#include "game/shell/ToastScript.h"
#include "support/GameState.h"
#include "support/harness.h"

namespace shell_test {

inline void resetShellState() { fh::test::resetGameState(); }

class ShellTest : public ::testing::Test {
protected:
  explicit ShellTest(float dt = 1.0f / 60.0f) : dt_(dt) {}

  void SetUp() override {
    resetShellState();
    world = std::make_unique<fh::test::TestWorld>(dt_);
    fh::resources().pushFrontRoot(std::filesystem::path(FH_TEST_RESOURCES_DIR) / "Shell");
  }
  void TearDown() override {
    world.reset();
    resetShellState();
  }

  // The start scene as the program builds it (the fixture main menu included).
  Global* buildStart() {
    EXPECT_TRUE(Global::buildStartScene());
    world->step();  // the scene's own root goes at the end of the frame
    return Global::s_instance.get();
  }

  bool logged(const std::string& part) const { return world->log().contains(part); }

  std::unique_ptr<fh::test::TestWorld> world;

private:
  float dt_;
};

}  // namespace shell_test
