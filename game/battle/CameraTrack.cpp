#include "game/battle/CameraTrack.h"

FH_REGISTER_COMPONENT(CameraTrack)

void CameraTrack::reflect(fh::Reflect<CameraTrack>& r) {
  r.field("target", &CameraTrack::target)
      .field("isEnable", &CameraTrack::isEnable)
      .field("pianyi_pos", &CameraTrack::pianyi_pos);
}

void CameraTrack::setTarget(fh::GameObject*) {}

void CameraTrack::onCreated() { s_instance = ref<CameraTrack>(); }

void CameraTrack::update() {}
