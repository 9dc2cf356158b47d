// Particle systems: bursts per cycle, continuous rate, play/stop/isPlaying, quality density.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "support/harness.h"

using namespace fh;

namespace {

// Runs particle systems in worlds that advance 0.1 s per step and checks counts and play state at
// chosen moments. Each system is made here by splicing its fields into a JSON component, so the
// text must be a list of members without outer braces; null comes back if the object cannot be
// created. The quality level is shared state that scales emission, so tests that expect full
// counts set it before stepping.
ParticleSystem* makeSystem(test::TestWorld& w, const std::string& fields) {
  auto o = w.instantiateJson(R"({"name": "fx", "components": [{"type": "ParticleSystem", )" + fields + "}]}");
  return o ? o->getComponent<ParticleSystem>() : nullptr;
}

}  // namespace

TEST(RenderParticles, ALoopingBurstFiresOncePerCycle) {
  test::TestWorld w(0.1f);
  RenderSettings::current().setQualityLevel(2);
  auto* ps = makeSystem(w, R"("rateOverTime": 0, "duration": 1, "bursts": [{"time": 0, "count": 10}],
                              "startLifetime": [0.35, 0.35], "maxParticles": 100)");
  ASSERT_TRUE(ps);
  w.step();
  EXPECT_EQ(ps->particleCount(), 10u);
  w.step(4);  // 0.5 s: the first burst has died, the next is not due
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_TRUE(ps->isPlaying());
  // Eleven steps make 1.1 s. The burst due at 1 s lives 0.35 s, so it is still complete here.
  w.step(6);  // past 1 s: the second cycle's burst
  EXPECT_EQ(ps->particleCount(), 10u);
}

TEST(RenderParticles, StopEndsEmissionAndPlayingEndsWithTheLastParticle) {
  test::TestWorld w(0.1f);
  auto* ps = makeSystem(w, R"("rateOverTime": 20, "startLifetime": [0.5, 0.5], "playOnAwake": false)");
  w.step(3);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0u);
  ps->play();
  w.step(3);
  EXPECT_TRUE(ps->isEmitting());
  EXPECT_GT(ps->particleCount(), 0u);
  ps->stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying()) << "live particles fade out after stop";
  // 0.6 s is longer than the 0.5 s lifetime, so even a particle born just before the stop is gone.
  w.step(6);
  EXPECT_FALSE(ps->isPlaying());
  ps->play();
  w.step();
  ps->stop(true);
  EXPECT_FALSE(ps->isPlaying()) << "stop with clear removes them at once";
  // By name, as animation events and templates reach it.
  EXPECT_TRUE(ps->callHandler("play"));
  EXPECT_TRUE(ps->isEmitting());
  EXPECT_TRUE(ps->callHandler("stop"));
  EXPECT_FALSE(ps->isEmitting());
}

TEST(RenderParticles, ANonLoopingSystemStopsAfterItsDuration) {
  test::TestWorld w(0.1f);
  auto* ps = makeSystem(w, R"("loop": false, "duration": 0.5, "rateOverTime": 10, "startLifetime": [0.2, 0.2])");
  // The last particle can be born at 0.5 s and lives 0.2 s, so all is over by 0.7 s, well within
  // this 1 s.
  w.step(10);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_FALSE(ps->isPlaying());
}

TEST(RenderParticles, QualityScalesEmissionAndCapsHold) {
  int counts[3];
  for (int q = 0; q < 3; ++q) {
    // A fresh world for each level keeps particles of one run out of the next count.
    test::TestWorld w(0.1f);
    RenderSettings::current().setQualityLevel(q);
    auto* ps = makeSystem(w, R"("rateOverTime": 0, "bursts": [{"count": 40}])");
    w.step();
    counts[q] = static_cast<int>(ps->particleCount());
  }
  EXPECT_EQ(counts[2], 40);
  EXPECT_LT(counts[0], counts[1]);
  EXPECT_LT(counts[1], counts[2]);

  test::TestWorld w(0.1f);
  // The burst is twenty times the limit, so maxParticles decides the count.
  auto* capped = makeSystem(w, R"("rateOverTime": 0, "bursts": [{"count": 500}], "maxParticles": 25)");
  w.step();
  EXPECT_EQ(capped->particleCount(), 25u);
  RenderSettings::current().setQualityLevel(7);
  EXPECT_EQ(RenderSettings::current().qualityLevel(), 1) << "an unknown level leaves the quality as it was";
}

TEST(RenderParticles, GravityPullsDownAndWorldSpaceParticlesStayBehind) {
  test::TestWorld w(0.1f);
  auto* ps = makeSystem(w, R"("rateOverTime": 0, "bursts": [{"count": 5}], "startSpeed": [0, 0], "gravity": 10,
                              "startLifetime": [5, 5], "shape": "point")");
  w.step();
  // Moved only after the burst: with no start speed and a point shape, x stays 0 unless the
  // particles follow their object.
  ps->transform().setPosition({100, 0, 0});
  // Half a second of free fall at 10 is 0.5 * 10 * 0.25 = 1.25 down, past the -1 checked below.
  w.step(5);
  for (auto& p : ps->particles()) {
    EXPECT_LT(p.position.y, -1.0f);
    EXPECT_NEAR(p.position.x, 0, 1e-4f);
  }
}
