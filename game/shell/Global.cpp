#include "game/shell/Global.h"

#include "engine/core/reflect.h"
#include "engine/render/Camera.h"

FH_REGISTER_COMPONENT(Global)

void Global::reflect(fh::Reflect<Global>& r) {
  r.field("camera_world", &Global::camera_world)
      .field("camera_main_world", &Global::camera_main_world)
      .field("canvas", &Global::canvas)
      .field("canvas_high", &Global::canvas_high)
      .field("mainWorld", &Global::mainWorld)
      .field("heroPoint", &Global::heroPoint)
      .field("fpsFlag", &Global::fpsFlag)
      .field("isWatchAdEnd", &Global::isWatchAdEnd)
      .field("reqFrom", &Global::reqFrom)
      .field("reqAdPageFrom", &Global::reqAdPageFrom);
}

void Global::onCreated() { s_instance = ref<Global>(); }

void Global::update() {}
