#pragma once
// A test world with the two standard canvases on a 720 x 1560 screen (one window pixel per canvas
// unit), scripted input, and helpers to press at canvas points.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSpace.h"
#include "support/harness.h"

namespace fh::test {

class UiTest : public ::testing::Test {
protected:
  std::unique_ptr<TestWorld> world;
  GameObject* canvas = nullptr;
  GameObject* high = nullptr;

  void SetUp() override {
    Screen::setSize(720, 1560);
    world = std::make_unique<TestWorld>();
    Canvas::createStandard(&canvas, &high);
  }
  void TearDown() override {
    world.reset();
    Screen::setSize(540, 1170);
  }
  ScriptedInput& input() { return Input::instance().scripted(); }
  GameObject* make(const std::string& json, GameObject* parent) {
    auto r = world->instantiateJson(json, parent);
    return r.get();
  }
  // A press and a release at a canvas point, with the frames they need.
  void tap(Vec2 p) {
    Vec2 w = UiSpace::canvasToWindow(p);
    input().tap(w.x, w.y);
    world->step(3);
  }
  void press(Vec2 p) {
    Vec2 w = UiSpace::canvasToWindow(p);
    input().press(w.x, w.y);
    world->step(1);
  }
  void moveTo(Vec2 p) {
    Vec2 w = UiSpace::canvasToWindow(p);
    input().move(w.x, w.y);
    world->step(1);
  }
  void release() {
    input().release();
    world->step(1);
  }
};

}  // namespace fh::test
