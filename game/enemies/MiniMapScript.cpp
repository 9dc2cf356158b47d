#include "game/enemies/MiniMapScript.h"

FH_REGISTER_COMPONENT(MiniMapScript)

void MiniMapScript::reflect(fh::Reflect<MiniMapScript>& r) {
  r.field("demo_point", &MiniMapScript::demo_point)
      .field("btn_eye", &MiniMapScript::btn_eye)
      .field("basePos", &MiniMapScript::basePos)
      .field("centerPos", &MiniMapScript::centerPos)
      .field("worldScale", &MiniMapScript::worldScale)
      .readable("pointCount", [](const MiniMapScript& m) { return static_cast<int>(m.list_point.size()); });
}

void MiniMapScript::setMap(int, int) {}

void MiniMapScript::addTarget(fh::GameObject*) {}

void MiniMapScript::setIsShow(bool) {}

void MiniMapScript::onCreated() { s_instance = ref<MiniMapScript>(); }

void MiniMapScript::update() {}
