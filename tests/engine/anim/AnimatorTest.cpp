// The animator: states, speed, events, cross-fades, the legacy clip, and broken clip files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/core/reflect.h"
#include "engine/core/resources.h"
#include "support/harness.h"

namespace fh::test {

// Records every animation event it receives with the game time.
class AnimProbe : public Component {
  FH_COMPONENT(AnimProbe, Component)
public:
  struct Hit {
    std::string name;
    double time;
    int value;
  };
  // Kept in firing order and never cleared, so counts cover the whole life of the probe, not the
  // time since the last check.
  std::vector<Hit> hits;
  // Runs inside the event's delivery, after the hit is recorded, so a test can call back into the
  // animator at that very moment.
  std::function<void(const std::string&)> hook;

  void onAtk(int v) { note("onAtk", v); }
  void onAtkEnd() { note("onAtkEnd"); }
  void onFootStep() { note("onFootStep"); }
  void onLoopStart() { note("onLoopStart"); }
  void onLoopEnd() { note("onLoopEnd"); }
  void onSkill(int v) { note("onSkill", v); }
  void onDebrisEnd() { note("onDebrisEnd"); }

  int count(const std::string& n) const {
    int c = 0;
    for (auto& h : hits) c += h.name == n;
    return c;
  }
  std::vector<double> times(const std::string& n) const {
    std::vector<double> out;
    for (auto& h : hits)
      if (h.name == n) out.push_back(h.time);
    return out;
  }

  // Clip events find these methods by the string given here, not by the C++ name. A name left out,
  // such as 'onNobodyListens', has no receiver, and one of the tests below relies on that.
  static void reflect(Reflect<AnimProbe>& r) {
    r.handler("onAtk", &AnimProbe::onAtk)
        .handler("onAtkEnd", &AnimProbe::onAtkEnd)
        .handler("onFootStep", &AnimProbe::onFootStep)
        .handler("onLoopStart", &AnimProbe::onLoopStart)
        .handler("onLoopEnd", &AnimProbe::onLoopEnd)
        .handler("onSkill", &AnimProbe::onSkill)
        .handler("onDebrisEnd", &AnimProbe::onDebrisEnd);
  }

private:
  // Handlers without an argument record 0, so a value is only meaningful for onAtk and onSkill.
  // The time is game time, not clip time: speed, freezes and restarts all shift it.
  void note(const char* n, int v = 0) {
    hits.push_back({n, Engine::current().time(), v});
    if (hook) hook(n);
  }
};

FH_REGISTER_COMPONENT(AnimProbe)

namespace {

// The obj reference holds the hero, and the two raw pointers are components on it, so they must
// not outlive it. body() and arm() look the child up by name at each call and dereference it
// unchecked, so both children must exist.
struct Hero {
  Ref<GameObject> obj;
  AnimProbe* probe;
  Animator* anim;
  Transform& body() { return obj->findChild("body")->transform(); }
  Transform& arm() { return obj->findChild("arm")->transform(); }
};

// Parts and probe are in place before the controller is set, because a valid controller enters its
// default state at once, without waiting for a step.
Hero makeHero(TestWorld& w, const std::string& controller = "Anims/Test/Hero") {
  Hero h;
  h.obj = w.create("Hero");
  w.create("body", h.obj.get());
  w.create("arm", h.obj.get());
  h.probe = h.obj->addComponent<AnimProbe>();
  h.anim = h.obj->addComponent<Animator>();
  h.anim->setController(controller);
  return h;
}

class AnimEvents : public ::testing::Test {
protected:
  TestWorld world;  // 60 frames per second
  float dt = world.dt();
};

TEST_F(AnimEvents, AnAttackAtSpeedOnePointFiveFiresItsEventsAtTwoThirdsOfTheirTimes) {
  Hero h = makeHero(world);
  h.anim->setSpeed(1.5f);
  h.anim->playFromStart("attack1");
  world.runFor(2.0f);
  ASSERT_EQ(h.probe->count("onAtk"), 1);
  ASSERT_EQ(h.probe->count("onAtkEnd"), 1);  // an event at the very end of a one-shot clip
  // At speed 1.5 the event at clip time 0.4 is due at about 0.267 s and the one at 1.0 at about
  // 0.667 s. An event fires on a frame, hence the tolerance of one frame.
  EXPECT_NEAR(h.probe->times("onAtk")[0], 0.4 / 1.5, dt);
  EXPECT_NEAR(h.probe->times("onAtkEnd")[0], 1.0 / 1.5, dt);
  // The check above would also accept an event one frame early; this one allows lateness only,
  // apart from rounding.
  EXPECT_GE(h.probe->times("onAtk")[0], 0.4 / 1.5 - 1e-6);
  EXPECT_EQ(h.probe->hits[0].value, 7);
  EXPECT_EQ(h.anim->currentClipName(), "attack");  // a finished one-shot clip still shows
  EXPECT_FLOAT_EQ(h.anim->normalizedTime(), 1.0f);
  EXPECT_NEAR(h.arm().localEulerAngles().x, 60.0f, 1e-2f);
}

TEST_F(AnimEvents, SpeedZeroFreezesThePoseAndFiresNothingUntilTheSpeedReturns) {
  Hero h = makeHero(world);
  h.anim->playFromStart("attack1");
  world.runFor(0.2f);
  h.anim->setSpeed(0);
  float pose = h.arm().localEulerAngles().x;
  // The arm turns 60 degrees over the one-second clip, so 0.2 s gives 12.
  EXPECT_NEAR(pose, 12.0f, 0.1f);
  world.runFor(3.0f);  // stunned
  EXPECT_EQ(h.probe->hits.size(), 0u);
  EXPECT_FLOAT_EQ(h.arm().localEulerAngles().x, pose);
  h.arm().setLocalEulerAngles({5, 0, 0});  // a frozen animator leaves the part alone
  world.step(3);
  EXPECT_NEAR(h.arm().localEulerAngles().x, 5.0f, 1e-3f);
  double resumed = world.engine().time();
  h.anim->setSpeed(1);
  world.runFor(1.0f);
  ASSERT_EQ(h.probe->count("onAtk"), 1);
  // 0.2 s of the 0.4 had been played before the freeze, so 0.2 s remain. The frozen seconds must
  // not count, which is why the time is measured from the moment the speed returns.
  EXPECT_NEAR(h.probe->times("onAtk")[0] - resumed, 0.2, dt);
  EXPECT_EQ(h.probe->count("onAtkEnd"), 1);
}

struct ReplayCase {
  const char* name;
  bool fromStart;
  double onAtkAt;  // expected time of the attack's event, played again at 0.3 s
};

class AnimReplay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(AnimReplay, PlayContinuesTheCurrentStateAndPlayFromStartRestartsIt) {
  TestWorld world;
  Hero h = makeHero(world);
  h.anim->playFromStart("attack1");
  world.runFor(0.3f);
  // An explicit start time of 0 restarts even the current state, while play without one lets it
  // run on. The event is then due at 0.3 + 0.4 = 0.7 instead of 0.4. At 0.3 s it has not fired
  // yet, so both cases expect a single hit.
  if (GetParam().fromStart) h.anim->play("attack1", 0.0f);
  else h.anim->play("attack1");
  world.runFor(1.0f);
  ASSERT_EQ(h.probe->count("onAtk"), 1);
  EXPECT_NEAR(h.probe->times("onAtk")[0], GetParam().onAtkAt, world.dt());
}

INSTANTIATE_TEST_SUITE_P(Both, AnimReplay,
                         ::testing::Values(ReplayCase{"Play", false, 0.4}, ReplayCase{"PlayFromStart", true, 0.7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimEvents, AnEndEventThatRestartsTheClipFiresAgainOnEveryPass) {
  Hero h = makeHero(world);
  // The restart happens while the animator is still delivering the old pass's last event, so the
  // new pass must survive the rest of that update.
  h.probe->hook = [&](const std::string& n) {
    if (n == "onAtkEnd") h.anim->playFromStart("attack1");  // attack again, as heroes do
  };
  h.anim->playFromStart("attack1");
  // Three passes end at about 1, 2 and 3 s; the extra 0.05 s leaves room for the third end, and
  // the fourth onAtk, near 3.4, stays out of reach.
  world.runFor(3.05f);
  auto atks = h.probe->times("onAtk");
  ASSERT_EQ(atks.size(), 3u);
  EXPECT_NEAR(atks[0], 0.4, dt);
  EXPECT_NEAR(atks[1], 1.4, dt);  // restarted at 1.0, moving on from the next frame
  EXPECT_EQ(h.probe->count("onAtkEnd"), 3);
}

TEST_F(AnimEvents, ALoopingClipFiresItsEventsOnEveryLoopStartAndEndIncluded) {
  Hero h = makeHero(world);
  h.anim->play("run");
  world.runFor(1.3f);
  EXPECT_EQ(h.probe->count("onLoopStart"), 3);  // 0, 0.5, 1.0
  EXPECT_EQ(h.probe->count("onFootStep"), 3);   // 0.25, 0.75, 1.25
  EXPECT_EQ(h.probe->count("onLoopEnd"), 2);    // 0.5, 1.0
  auto steps = h.probe->times("onFootStep");
  EXPECT_NEAR(steps[2] - steps[1], 0.5, dt);
  // Normalized time keeps counting through the loops instead of wrapping: 1.3 s of a 0.5 s clip is
  // about 2.6.
  EXPECT_GT(h.anim->normalizedTime(), 2.5f);
  EXPECT_EQ(h.anim->currentClipName(), "run");
}

TEST_F(AnimEvents, ControllerDefaultsInlineClipsAndIntArguments) {
  Hero h = makeHero(world);
  EXPECT_EQ(h.anim->currentStateName(), "idle");
  EXPECT_EQ(h.anim->currentClipName(), "idle");
  // Entering the default state names the clip at once, but the pose is checked only after a frame
  // has applied it.
  world.step();
  EXPECT_NEAR(h.body().localPosition().y, 2.0f, 1e-5f);
  h.anim->playFromStart("skill");
  world.runFor(0.5f);
  ASSERT_EQ(h.probe->count("onSkill"), 1);
  EXPECT_EQ(h.probe->hits.back().value, 3);
  EXPECT_EQ(h.anim->currentClipName(), "skill");
}

TEST_F(AnimEvents, AnInactiveObjectsAnimatorStandsStill) {
  Hero h = makeHero(world);
  h.anim->play("run");
  world.runFor(0.1f);
  h.obj->setActive(false);
  world.runFor(1.0f);
  EXPECT_EQ(h.probe->count("onFootStep"), 0);
  h.obj->setActive(true);
  // 0.1 s had run before the object was switched off, so 0.15 s more reach the foot step at 0.25.
  // The inactive second adds nothing, and the extra frame absorbs rounding.
  world.runFor(0.15f + dt);
  EXPECT_EQ(h.probe->count("onFootStep"), 1);
}

TEST(AnimCrossFade, BlendsFromThePoseOverTheDurationAndNamesTheTargetClip) {
  TestWorld world;
  Hero h = makeHero(world);
  h.anim->play("run");
  world.runFor(0.25f);  // body at the top of its bounce
  EXPECT_NEAR(h.body().localPosition().y, 1.0f, 1e-3f);
  h.anim->crossFade("idle", 0.2f);
  EXPECT_TRUE(h.anim->isInTransition());
  EXPECT_EQ(h.anim->currentClipName(), "idle");  // the clip being faded into
  EXPECT_EQ(h.anim->currentStateName(), "idle");
  world.runFor(0.1f);
  // Halfway through the 0.2 s fade the body is midway between the pose it left, 1, and the idle
  // pose, 2.
  EXPECT_NEAR(h.body().localPosition().y, 1.5f, 1e-3f);
  h.anim->play("idle");  // already the target: the fade goes on
  h.anim->crossFade("idle", 0.2f);
  EXPECT_TRUE(h.anim->isInTransition());
  // The fade's second half. Had either of the repeated calls restarted it, the transition would
  // still be running after this.
  world.runFor(0.1f);
  EXPECT_FALSE(h.anim->isInTransition());
  EXPECT_NEAR(h.body().localPosition().y, 2.0f, 1e-3f);
  // A baseline rather than a fixed number, since the run's step at 0.25 falls right where the fade
  // began.
  int steps = h.probe->count("onFootStep");
  world.runFor(1.0f);
  EXPECT_EQ(h.probe->count("onFootStep"), steps);  // the faded-out run is silent
}

TEST(AnimCrossFade, PlayDuringAFadeCutsToTheState) {
  TestWorld world;
  Hero h = makeHero(world);
  h.anim->play("run");
  world.runFor(0.25f);
  h.anim->crossFade("idle", 0.5f);
  world.runFor(0.1f);
  h.anim->play("run");
  EXPECT_FALSE(h.anim->isInTransition());
  EXPECT_EQ(h.anim->currentClipName(), "run");
  world.step();
  // The cut starts the run afresh: its bounce climbs 1 in 0.25 s, or 4 a second, so one frame
  // gives about 0.067. Any leftover of the fade would put the body far higher.
  EXPECT_NEAR(h.body().localPosition().y, 4.0f * world.dt(), 1e-3f);
}

TEST(AnimTemplates, TemplatesSetTheControllerAndTheLegacyClip) {
  TestWorld world;
  // The child carries its own probe, so the debris event is counted apart from the events of the
  // Animator on the parent.
  auto keg = world.instantiateJson(R"({
    "name": "Bomb",
    "components": [{"type": "AnimProbe"}, {"type": "Animator", "controller": "Anims/Test/Hero", "speed": 2}],
    "children": [
      {"name": "zhayaotongsuilie", "components": [{"type": "LegacyAnimation", "clip": "Anims/Test/debris"},
                                                   {"type": "AnimProbe"}],
       "children": [{"name": "piece"}]}
    ]
  })");
  ASSERT_TRUE(keg);
  auto* anim = keg->getComponent<Animator>();
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->currentClipName(), "idle");
  EXPECT_FLOAT_EQ(anim->getSpeed(), 2.0f);

  GameObject* debris = keg->findChild("zhayaotongsuilie");
  auto* legacy = debris->getComponent<LegacyAnimation>();
  auto* probe = debris->getComponent<AnimProbe>();
  Transform& piece = debris->findChild("piece")->transform();
  world.runFor(0.5f);
  EXPECT_FALSE(legacy->isPlaying());  // nothing until played
  EXPECT_FLOAT_EQ(piece.localPosition().y, 0.0f);

  legacy->play();
  EXPECT_TRUE(legacy->isPlaying());
  world.runFor(0.25f);
  EXPECT_NEAR(piece.localPosition().y, -0.5f, 1e-3f);
  // 0.75 s in all takes the clip past its end. The later second with the count still at 1 shows
  // that it neither loops nor repeats its end event.
  world.runFor(0.5f);
  EXPECT_FALSE(legacy->isPlaying());
  EXPECT_NEAR(piece.localPosition().z, 2.0f, 1e-4f);  // holds the last pose
  EXPECT_EQ(probe->count("onDebrisEnd"), 1);
  world.runFor(1.0f);
  EXPECT_EQ(probe->count("onDebrisEnd"), 1);
  debris->sendMessage("play");  // published for templates and events
  EXPECT_TRUE(legacy->isPlaying());
  // Playing again sets the flag at once but leaves the old pose until the next frame, which then
  // shows the start of the clip.
  EXPECT_NEAR(piece.localPosition().z, 2.0f, 1e-4f);
  world.step();
  EXPECT_LT(piece.localPosition().z, 0.1f);
}

// Broken content: one clear error naming the file, the clip and the name; the rest still plays.
class AnimBadInput : public ::testing::Test {
protected:
  // Content errors are logged while a file loads, and loaded resources are shared between tests.
  // Evicting these paths makes each test load them anew; otherwise a file cached by an earlier
  // test would log nothing and the counts of 1 would fail. New broken files used with this fixture
  // belong in the list.
  void SetUp() override {
    for (const char* p : {"Anims/Test/BadStates", "Anims/Test/Misc", "Anims/Test/NotAController", "Anims/Test/bad_json",
                          "Anims/Test/bad_part", "Anims/Test/bad_handler", "Anims/Test/bad_pieces"})
      resources().evict(p);
  }
  TestWorld world;
};

TEST_F(AnimBadInput, AMissingPartIsReportedOnceAndTheOtherTracksAndEventsPlay) {
  Hero h = makeHero(world, "Anims/Test/Misc");
  h.anim->play("wave");
  world.runFor(1.1f);
  // The clip plays for over a second, so a count of 1 also shows that the error isn't repeated
  // every frame.
  EXPECT_EQ(world.log().count("animation clip Anims/Test/bad_part (clip 'wave'): object 'Hero' has no part 'arm/ghost'"),
            1u);
  EXPECT_EQ(h.probe->count("onFootStep"), 2);
  EXPECT_GT(h.arm().localPosition().z, 0.1f);
}

TEST_F(AnimBadInput, AnEventNoComponentPublishesIsReportedOnceAndTheOthersFire) {
  Hero h = makeHero(world, "Anims/Test/Misc");
  h.anim->play("shout");
  world.runFor(1.1f);
  EXPECT_EQ(world.log().count("animation clip Anims/Test/bad_handler (clip 'shout'): no component on 'Hero' publishes "
                              "the event handler 'onNobodyListens'"),
            1u);
  EXPECT_EQ(h.probe->count("onFootStep"), 2);  // 0.2 and 0.7
}

TEST_F(AnimBadInput, BrokenPiecesOfAClipAreSkippedWithAnErrorEach) {
  Hero h = makeHero(world, "Anims/Test/Misc");
  const std::string at = "animation clip Anims/Test/bad_pieces (clip 'patchy'): ";
  // These errors are present before anything is played: the clip's pieces are checked when the
  // controller loads, not when the state is entered.
  EXPECT_EQ(world.log().count(at + "track 0 'arm': unknown property 'wobble'"), 1u);
  EXPECT_EQ(world.log().count(at + "track 1 'body': key 0 needs a time and a value"), 1u);
  EXPECT_EQ(world.log().count(at + "event 0 has no handler name"), 1u);
  EXPECT_EQ(world.log().count(at + "event 'onAtkEnd' at 7"), 1u);
  h.anim->playFromStart("patchy");
  world.runFor(1.0f);
  // The body still reaches 3 although its key 0 was dropped, so a bad key costs only itself and
  // not the whole track.
  EXPECT_NEAR(h.body().localPosition().y, 3.0f, 1e-3f);
  EXPECT_EQ(h.probe->count("onFootStep"), 1);
  EXPECT_EQ(h.probe->count("onAtkEnd"), 1);  // moved to the end of the clip
}

TEST_F(AnimBadInput, ABrokenOrMissingClipLeavesItsStateEmptyAndTheOthersWork) {
  Hero h = makeHero(world, "Anims/Test/BadStates");
  EXPECT_EQ(world.log().count("animation clip Anims/Test/bad_json (clip 'bad_json'): line 2, column 1: not valid JSON"),
            1u);
  EXPECT_EQ(world.log().count("animator controller Anims/Test/BadStates: state 'broken': clip 'Anims/Test/bad_json' "
                              "could not be loaded"),
            1u);
  EXPECT_EQ(world.log().count("animator controller Anims/Test/BadStates: state 'weird': expected a clip path"), 1u);
  // A state whose clip failed to load can still be entered: it becomes the current state with an
  // empty clip name, and stepping it is harmless.
  h.anim->play("broken");
  EXPECT_EQ(h.anim->currentClipName(), "");
  world.step(5);
  // An unknown state is reported once however often it is asked for, and the animator stays in the
  // state it was in.
  h.anim->play("nope");
  h.anim->play("nope");
  EXPECT_EQ(world.log().count("animator controller Anims/Test/BadStates: no state 'nope'"), 1u);
  EXPECT_EQ(h.anim->currentStateName(), "broken");
  h.anim->playFromStart("ok");
  world.runFor(0.5f);
  EXPECT_EQ(h.probe->count("onAtk"), 1);
}

TEST_F(AnimBadInput, AMalformedControllerIsReportedAndTheAnimatorStaysStill) {
  Hero h = makeHero(world, "Anims/Test/NotAController");
  EXPECT_EQ(world.log().count("animator controller Anims/Test/NotAController: not a valid JSON object"), 1u);
  // With no controller loaded each play is ignored, and the error is logged once for the animator,
  // not once per requested state.
  h.anim->play("idle");
  h.anim->play("run");
  EXPECT_EQ(world.log().count("animator on 'Hero': no controller loaded ('Anims/Test/NotAController')"), 1u);
  world.step(10);
  EXPECT_EQ(h.anim->currentClipName(), "");
  Hero other = makeHero(world, "Anims/Test/Missing");
  EXPECT_EQ(world.log().count("missing resource: Anims/Test/Missing"), 1u);
}

}  // namespace
}  // namespace fh::test
