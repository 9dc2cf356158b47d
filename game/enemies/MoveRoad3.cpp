#include "game/enemies/MoveRoad3.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"

FH_REGISTER_COMPONENT(MoveRoad3)

void MoveRoad3::reflect(fh::Reflect<MoveRoad3>& r) {
  r.field("isTrue", &MoveRoad3::isTrue)
      .field("contralObj", &MoveRoad3::contralObj)
      .field("audioSource", &MoveRoad3::audioSource)
      .field("door", &MoveRoad3::door)
      .field("isMoveEnd", &MoveRoad3::isMoveEnd)
      .field("rotateSpeed", &MoveRoad3::rotateSpeed)
      .field("trans_miniMap", &MoveRoad3::trans_miniMap)
      .field("hasAddRotate", &MoveRoad3::hasAddRotate);
}

void MoveRoad3::start() {}

void MoveRoad3::update() {}

void MoveRoad3::onTriggerEnter(fh::Collider&) {}

void MoveRoad3::onTriggerStay(fh::Collider&) {}

void MoveRoad3::onTriggerExit(fh::Collider&) {}

void MoveRoad3::onDestroyed() {}
