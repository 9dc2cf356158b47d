// Sequences: order of steps, joins, intervals and callbacks, and loops that restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "support/harness.h"

using namespace fh;
using namespace fh::test;

namespace {

TEST(SequenceOrder, StepsIntervalsAndCallbacksRunInOrderAtTheirTimes) {
  TestWorld world{0.02f};
  auto obj = world.create("o");
  std::vector<std::pair<std::string, double>> log;
  // Stores the engine time with the name, so order and moment can be checked separately.
  auto note = [&](const char* what) { log.emplace_back(what, world.engine().time()); };
  Sequence::create()
      .appendCallback([&] { note("start"); })
      .append(Tween::moveLocalX(obj, 2.0f, 0.2f).setEase(Ease::Linear).onComplete([&] { note("moved"); }))
      .join(Tween::rotateLocal(obj, {0, 90, 0}, 0.2f).setEase(Ease::Linear))
      .appendCallback([&] { note("afterMove"); })
      .appendInterval(0.3f)
      .appendCallback([&] { note("afterWait"); })
      .append(Tween::scale(obj, 3.0f, 0.1f).setEase(Ease::Linear))
      .onComplete([&] { note("done"); });

  // Both run for 0.2 s, so at 0.1 s x is 1 of 2 and the yaw 45 of 90.
  world.step(5);  // 0.1 s: the move and the joined turn run together
  EXPECT_NEAR(obj->transform().localPosition().x, 1.0f, 1e-4f);
  EXPECT_NEAR(obj->transform().localEulerAngles().y, 45.0f, 1e-2f);
  // The move and the interval end at 0.2 + 0.3 = 0.5 s, so the scale step has not changed anything
  // yet.
  world.step(20);  // 0.5 s: waiting
  EXPECT_FLOAT_EQ(obj->transform().localScale().x, 1.0f);
  // Past the end at 0.6 s. The joined turn adds no time of its own.
  world.step(10);  // 0.7 s

  std::vector<std::string> order;
  // "moved" and "afterMove" share the time 0.2, so just their order in the list tells them apart.
  for (auto& [what, at] : log) order.push_back(what);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "moved", "afterMove", "afterWait", "done"}));
  // Guards the indexing below.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_NEAR(log[0].second, 0.02, 1e-6);  // the frame the sequence was made in
  EXPECT_NEAR(log[1].second, 0.2, 1e-6);
  EXPECT_NEAR(log[2].second, 0.2, 1e-6);
  EXPECT_NEAR(log[3].second, 0.5, 1e-6);
  EXPECT_NEAR(log[4].second, 0.6, 1e-6);
  EXPECT_FLOAT_EQ(obj->transform().localScale().x, 3.0f);
}

// The patrol walk: out, wait, turn, back, wait, turn; every step linear; looping forever.
TEST(SequenceLoops, AForeverPatrolRestartsFromItsFirstStep) {
  TestWorld world{0.02f};
  auto enemy = world.create("enemy");
  Vec3 base{5, 0, 0};
  enemy->transform().setPosition(base);
  // Scaling the enemy to the scale it already has changes nothing and so serves as a pause of one
  // second.
  float s = enemy->transform().localScale().x;
  int loopsSeen = 0;
  Sequence patrol = Sequence::create();
  patrol.append(Tween::move(enemy, base + Vec3{2, 0, 0}, 1.0f).setEase(Ease::Linear))
      .join(Tween::rotate(enemy, {0, 90, 0}, 0.01f).setEase(Ease::Linear))
      .append(Tween::scale(enemy, Vec3{s, s, s}, 1.0f).setEase(Ease::Linear))  // a wait
      .append(Tween::rotate(enemy, {0, -90, 0}, 0.2f).setEase(Ease::Linear))
      .append(Tween::move(enemy, base, 1.0f).setEase(Ease::Linear))
      .append(Tween::scale(enemy, Vec3{s, s, s}, 1.0f).setEase(Ease::Linear))
      .append(Tween::rotate(enemy, {0, 90, 0}, 0.2f).setEase(Ease::Linear))
      .appendCallback([&] { ++loopsSeen; })
      .setLoops(-1);
  // 1 + 1 + 0.2 + 1 + 1 + 0.2. The 0.01 s turn is joined to the first move and does not lengthen
  // the run.
  EXPECT_NEAR(patrol.duration(), 4.4f, 1e-5f);

  // Half of the first move, from 5 towards 7. The short joined turn is long finished.
  world.step(25);  // 0.5 s
  EXPECT_NEAR(enemy->transform().position().x, 6.0f, 1e-3f);
  EXPECT_NEAR(enemy->transform().eulerAngles().y, 90.0f, 1e-2f);
  world.step(75);  // 2.0 s: the wait is over, the turn begins
  EXPECT_NEAR(enemy->transform().position().x, 7.0f, 1e-3f);
  EXPECT_NEAR(enemy->transform().eulerAngles().y, 90.0f, 1e-2f);
  // -90 degrees is read back as 270.
  world.step(10);  // 2.2 s: turned back, about to walk home
  EXPECT_NEAR(enemy->transform().eulerAngles().y, 270.0f, 1e-2f);
  world.step(50);  // 3.2 s: home again
  EXPECT_NEAR(enemy->transform().position().x, 5.0f, 1e-3f);
  // 245 steps make 4.9 s, and 4.9 - 4.4 leaves 0.5 s, the same point as in the first check.
  world.step(85);  // 4.9 s: 0.5 s into the second loop
  EXPECT_EQ(loopsSeen, 1);
  EXPECT_NEAR(enemy->transform().position().x, 6.0f, 1e-3f);
  // 440 steps are 8.8 s, two whole loops, so this adds ten loops to the one seen and ends at the
  // same point of the walk.
  world.step(440 * 5);  // 48.9 s
  EXPECT_EQ(loopsSeen, 11);
  EXPECT_NEAR(enemy->transform().position().x, 6.0f, 1e-3f);
  EXPECT_TRUE(patrol.isPlaying());

  // Without true, kill leaves the enemy where it stands instead of finishing the walk.
  patrol.kill();  // the enemy saw a hero
  world.step(25);
  EXPECT_NEAR(enemy->transform().position().x, 6.0f, 1e-3f);
}

// The first run takes 0 and 1 as the starts of its two steps, and the second run must use them
// again.
TEST(SequenceLoops, EachRunStartsFromTheValuesTakenOnTheFirstRun) {
  TestWorld world{0.02f};
  auto obj = world.create("o");
  Sequence::create()
      .append(Tween::moveLocalX(obj, 1.0f, 0.2f).setEase(Ease::Linear))
      .append(Tween::moveLocalX(obj, 3.0f, 0.2f).setEase(Ease::Linear))
      .setLoops(2);
  // Half of the second step, from 1 to 3.
  world.step(15);  // 0.3 s
  EXPECT_NEAR(obj->transform().localPosition().x, 2.0f, 1e-4f);
  // Taking the start anew would begin this run at 3 and give 2 here instead of 0.5.
  world.step(10);  // 0.5 s: second run, first step half way from 0 to 1 again
  EXPECT_NEAR(obj->transform().localPosition().x, 0.5f, 1e-4f);
  world.step(15);  // 0.8 s: done
  EXPECT_FLOAT_EQ(obj->transform().localPosition().x, 3.0f);
  // Further frames must not begin a third run.
  world.step(10);
  EXPECT_FLOAT_EQ(obj->transform().localPosition().x, 3.0f);
}

TEST(SequenceControls, KillWithCompleteRunsTheRestAndACallbackCanKillItsSequence) {
  TestWorld world{0.02f};
  auto obj = world.create("o");
  std::vector<std::string> seen;
  Sequence a = Sequence::create()
                   .append(Tween::moveLocalX(obj, 1.0f, 1.0f))
                   .appendCallback([&] { seen.push_back("a1"); })
                   .append(Tween::moveLocalY(obj, 2.0f, 1.0f))
                   .onComplete([&] { seen.push_back("aDone"); });
  // 0.1 s into the first move, so neither the callback nor the second move has had its turn.
  world.step(5);
  // Finishing jumps through the remaining steps in order: x lands on 1, "a1" runs, y lands on 2,
  // then the completion callback runs.
  a.kill(true);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "aDone"}));
  EXPECT_FLOAT_EQ(obj->transform().localPosition().x, 1.0f);
  EXPECT_FLOAT_EQ(obj->transform().localPosition().y, 2.0f);

  // Declared first so that the callback can capture the handle by reference and use it once it is
  // assigned.
  Sequence b;
  b = Sequence::create()
          .appendCallback([&] { seen.push_back("b1"); })
          .appendInterval(0.1f)
          .appendCallback([&] {
            seen.push_back("b2");
            // The sequence is stopped from inside its own update. The steps after this one must
            // not run, even the callback due at the same moment.
            b.kill();
          })
          .appendCallback([&] { seen.push_back("b3"); })
          .append(Tween::moveLocalZ(obj, 5.0f, 0.1f));
  // 0.4 s, well past the 0.2 s the whole sequence would have taken, so "b3" and the z move had
  // time to show up.
  world.step(20);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "aDone", "b1", "b2"}));
  EXPECT_FLOAT_EQ(obj->transform().localPosition().z, 0.0f);
  EXPECT_FALSE(b.isActive());
}

TEST(SequenceNesting, ASequenceRunsInsideAnother) {
  TestWorld world{0.02f};
  auto obj = world.create("o");
  Sequence inner = Sequence::create()
                       .append(Tween::moveLocalX(obj, 1.0f, 0.2f).setEase(Ease::Linear))
                       .append(Tween::moveLocalX(obj, 0.0f, 0.2f).setEase(Ease::Linear));
  int done = 0;
  // The inner sequence counts as one step of 0.4 s, so the outer one lasts 0.1 + 0.4 + 0.1 = 0.6
  // s.
  Sequence::create().appendInterval(0.1f).append(inner).append(Tween::scale(obj, 2.0f, 0.1f)).onComplete([&] { ++done; });
  // Half of the inner sequence's first step, from 0 to 1.
  world.step(10);  // 0.2 s: 0.1 s into the inner one
  EXPECT_NEAR(obj->transform().localPosition().x, 0.5f, 1e-4f);
  world.step(15);  // 0.5 s: inner done, scaling
  EXPECT_FLOAT_EQ(obj->transform().localPosition().x, 0.0f);
  // Reaches 0.6 s, where the outer sequence completes once.
  world.step(5);
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(obj->transform().localScale().x, 2.0f);
}

}  // namespace
