// Every enemy warns before it strikes: its "tell" marker is hidden at rest, small when an attack
// starts, near full size by the moment the blow lands and hidden again once the clip is over; a
// hit reaction or death that cuts an attack short hides it too. Checked on the shipped templates
// and clips, played through their animators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/prefab.h"
#include "support/harness.h"

namespace {

const char* const kTelegraphKinds[] = {"Bat",    "VampireBat", "BatLordBoss", "Spider1", "Spider2",   "SpiderBoss",
                              "Fire2",  "FireBoss",   "Ghost1",      "Ghost2",  "GhostBoss", "Toadstool"};

float tellScale(fh::GameObject& enemy) { return enemy.findChild("tell")->transform().localScale().x; }

// Runs the state from its start up to (just past) clipTime, one fixed frame at a time.
void playUntil(fh::test::TestWorld& w, fh::Animator& a, const std::string& state, float clipTime) {
  a.setSpeed(1);
  a.playFromStart(state);
  for (float t = 0; t < clipTime; t += w.dt()) w.step();
}

}  // namespace

class Telegraph : public ::testing::TestWithParam<const char*> {};

TEST_P(Telegraph, GrowsBeforeEveryBlowAndHidesOtherwise) {
  fh::test::TestWorld w;
  const std::string kind = GetParam();
  fh::Ref<fh::GameObject> enemy = fh::Prefab::instantiate("Prefabs/Enemys/" + kind);
  ASSERT_TRUE(enemy);
  // No battle drives the bare template: the test plays its states by hand.
  ASSERT_NE(enemy->findChild("tell"), nullptr);
  EXPECT_FLOAT_EQ(tellScale(*enemy), 0.0f);
  auto* a = enemy->getComponent<fh::Animator>();
  ASSERT_NE(a, nullptr);
  auto controller = fh::AnimatorController::load("Anims/Enemy/" + kind);
  ASSERT_TRUE(controller);

  int blows = 0;
  for (const std::string state : {"attack1", "attack2", "attack3"}) {
    const auto* s = controller->find(state);
    if (!s || !s->clip) continue;
    float hitTime = -1;
    for (const auto& e : s->clip->events)
      if (e.handler == "onAtk") hitTime = e.time;
    ASSERT_GT(hitTime, 0.1f) << state;
    ++blows;
    SCOPED_TRACE(state);

    playUntil(w, *a, state, w.dt());
    EXPECT_LT(tellScale(*enemy), 0.5f);
    playUntil(w, *a, state, hitTime - 2 * w.dt());
    EXPECT_GT(tellScale(*enemy), 0.8f);
    playUntil(w, *a, state, s->clip->length + w.dt());
    EXPECT_FLOAT_EQ(tellScale(*enemy), 0.0f);

    // Cut short at the height of the wind-up.
    for (const std::string after : {"damage", "die", "idle", "run"}) {
      playUntil(w, *a, state, hitTime - 2 * w.dt());
      playUntil(w, *a, after, w.dt());
      EXPECT_FLOAT_EQ(tellScale(*enemy), 0.0f) << after;
    }
  }
  EXPECT_GE(blows, 1);
}

INSTANTIATE_TEST_SUITE_P(Enemies, Telegraph, ::testing::ValuesIn(kTelegraphKinds),
                         [](const auto& info) { return std::string(info.param); });
