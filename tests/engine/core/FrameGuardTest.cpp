// Nothing thrown by a frame service, a frame listener, the platform or a render overlay crosses
// the frame loop: it is logged with who threw it, and the frames go on.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/render/Renderer.h"
#include "support/harness.h"

using namespace fh;
using namespace fh::test;

namespace {

// A frame service that throws whatever it is given, every frame.
class ThrowingService : public System {
public:
  // Registers itself as a frame service by raw pointer, so the destructor has to take it out
  // again; otherwise the engine could call step on an object that is gone. The test cases create
  // it through Engine::service.
  explicit ThrowingService(Engine& e) : engine_(e) { e.addSystem(FramePhase::Tween, this); }
  ~ThrowingService() override { engine_.removeSystem(this); }
  void step(Engine&, float) override {
    ++steps;
    // An empty std::function would itself throw std::bad_function_call, so an unset thrower is
    // skipped.
    if (thrower) thrower();
  }
  std::function<void()> thrower;
  int steps = 0;

private:
  Engine& engine_;
};

// The two flags cover both kinds of throw: an int carries no text and is logged as "unknown
// exception", while a std::runtime_error is logged with its what().
class ThrowingPlatform : public Platform {
public:
  bool inPoll = false, inPresent = false;
  void pollEvents(Engine&) override {
    if (inPoll) throw 42;
  }
  void present(Engine&) override {
    if (inPresent) throw std::runtime_error("swap failed");
  }
};

struct Boundary {
  const char* name;
  // Installs a thrower at the boundary; the text the log line must name.
  std::function<void(Engine&)> install;
  const char* logged;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in Boundary's
// namespace. Without it a failing case would be printed as raw bytes.
void PrintTo(const Boundary& b, std::ostream* os) { *os << b.name; }

class FrameGuards : public ::testing::TestWithParam<Boundary> {};

TEST_P(FrameGuards, ALoggedThrowDoesNotStopTheFrames) {
  TestWorld world;
  // A second, well-behaved listener shows that the rest of the frame still runs.
  int laterListener = 0;
  // The thrower goes in before the counter, so in the FrameListener case the counting listener is
  // added behind the one that throws.
  GetParam().install(world.engine());
  world.engine().addFrameListener([&](Engine&) { ++laterListener; }, "counter");
  // The installed thrower stays in place for the whole run, so reaching a count of 3 means the
  // loop survived the throw on each of the three frames.
  world.engine().run(3);
  EXPECT_EQ(world.engine().frameCount(), 3);
  EXPECT_EQ(laterListener, 3);
  EXPECT_TRUE(world.log().contains(GetParam().logged)) << GetParam().logged;
}

// The expected log texts contain the class name with its namespace, so renaming ThrowingService or
// moving it out of the anonymous namespace changes them. The case names become part of the test
// names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryBoundary, FrameGuards,
    ::testing::Values(
        Boundary{"ServiceThrowingAnException",
                 [](Engine& e) { e.service<ThrowingService>().thrower = [] { throw std::runtime_error("bad step"); }; },
                 "exception in the frame service (anonymous namespace)::ThrowingService: bad step"},
        Boundary{"ServiceThrowingSomethingElse", [](Engine& e) { e.service<ThrowingService>().thrower = [] { throw 7; }; },
                 "exception in the frame service (anonymous namespace)::ThrowingService: unknown exception"},
        Boundary{"FrameListener",
                 [](Engine& e) { e.addFrameListener([](Engine&) { throw std::string("listener"); }, "screenshot taker"); },
                 "exception in the screenshot taker: unknown exception"},
        Boundary{"PlatformPollingEvents",
                 [](Engine& e) {
                   auto p = std::make_unique<ThrowingPlatform>();
                   p->inPoll = true;
                   // The engine takes ownership here and p is empty afterwards, so the flag has to
                   // be set first.
                   e.setPlatform(std::move(p));
                 },
                 "exception in the platform's pollEvents: unknown exception"},
        Boundary{"PlatformPresenting",
                 [](Engine& e) {
                   auto p = std::make_unique<ThrowingPlatform>();
                   p->inPresent = true;
                   e.setPlatform(std::move(p));
                 },
                 "exception in the platform's present: swap failed"}),
    [](const ::testing::TestParamInfo<Boundary>& info) { return std::string(info.param.name); });

// The parameterized cases above run under the suite name EveryBoundary/FrameGuards, so this plain
// test does not mix with their fixture.
TEST(FrameGuards, ARenderOverlayThatThrowsIsNamedAndTheOthersStillDraw) {
  TestWorld world;
  Renderer& renderer = world.engine().service<Renderer>();
  int drawn = 0;
  renderer.addOverlay([] { throw 1; }, 0, "minimap");
  renderer.addOverlay([] { throw std::runtime_error("no font"); }, 1, "UI");
  // The counting overlay is last both in order of adding and by its number, behind the two that
  // throw.
  renderer.addOverlay([&] { ++drawn; }, 2, "fps");
  renderer.runOverlays();
  EXPECT_EQ(drawn, 1);
  EXPECT_TRUE(world.log().contains("exception in the render overlay minimap: unknown exception"));
  EXPECT_TRUE(world.log().contains("exception in the render overlay UI: no font"));
}

}  // namespace
