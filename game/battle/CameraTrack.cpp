/*
 * Moves the camera every frame to the target's position minus the offset that setTarget measured.
 * Clearing isEnable leaves the camera free for other movements.
 */
#include "game/battle/CameraTrack.h"

FH_REGISTER_COMPONENT(CameraTrack)

void CameraTrack::reflect(fh::Reflect<CameraTrack>& r) {
  r.field("target", &CameraTrack::target)
      .field("isEnable", &CameraTrack::isEnable)
      .field("pianyi_pos", &CameraTrack::pianyi_pos);
}

void CameraTrack::setTarget(fh::GameObject* newTarget) {
  target = newTarget ? newTarget->ref() : fh::Ref<fh::GameObject>{};
  // Measured from where both stand now, so the camera does not jump when following begins.
  if (newTarget) pianyi_pos = newTarget->transform().position() - transform().position();
}

void CameraTrack::onCreated() { s_instance = ref<CameraTrack>(); }

void CameraTrack::update() {
  if (!isEnable) return;
  if (fh::GameObject* t = target.get()) transform().setPosition(t->transform().position() - pianyi_pos);
}
