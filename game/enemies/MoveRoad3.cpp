/*
 * Handles a plate that heroes step on: entering and leaving move its top and start or stop sounds,
 * and staying on a driving plate turns the road step by step. hasAddRotate carries the progress
 * between notifications and isMoveEnd closes it for good, opening the door once. The driving plate
 * also owns a picture on the mini-map, created in start, turned in update and removed with the
 * plate.
 */
#include "game/enemies/MoveRoad3.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/collider.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/common/AtlasUtil.h"
#include "game/common/AudioScript.h"
#include "game/enemies/MiniMapScript.h"
#include "game/platform/PlatformUtil.h"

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

// The mini-map is looked up only here: if it or its picture is absent at this moment,
// trans_miniMap stays empty and update has nothing to turn.
void MoveRoad3::start() {
  if (!isTrue) return;
  // The road's own picture over the map's, turning with it (no HUD: no picture).
  MiniMapScript* miniMap = MiniMapScript::s_instance.get();
  fh::Image* mapImg = miniMap ? miniMap->mapImg.get() : nullptr;
  if (!mapImg) return;
  fh::Ref<fh::GameObject> obj = fh::GameObject::create("map1_3_1", &mapImg->gameObject());
  obj->setLayer(5);
  auto* img = obj->addComponent<fh::Image>();
  img->setSprite(AtlasUtil::getAtlas_map(), "map1_3_1");
  img->setNativeSize();
  img->color = fh::Color{58.0f / 255.0f, 58.0f / 255.0f, 117.0f / 255.0f, 120.0f / 255.0f};
  obj->transform().setLocalScale(1.0f);
  obj->transform().setLocalPosition({0, -2.5f, 0});
  trans_miniMap = obj;
}

void MoveRoad3::update() {
  if (!isTrue || !trans_miniMap || !contralObj) return;
  const float yaw = contralObj->transform().localEulerAngles().y;
  // The road turns about the vertical axis and the flat picture about z, with the sign reversed: a
  // yaw of 30 gives -30.
  trans_miniMap->transform().setLocalEulerAngles({0, 0, -yaw});
}

void MoveRoad3::onTriggerEnter(fh::Collider& other) {
  if (!other.gameObject().compareTag("Hero")) return;
  if (fh::GameObject* top = gameObject().findChild("jiguan1_2")) fh::Tween::moveY(top, -0.15f, 0.2f);
  AudioScript::play("Audios/stone");
  PlatformUtil::getInstance()->vibrate();
}

// Progress is kept when a hero steps off, so the next one resumes it. The step is per notification
// and not scaled by time: at 0.5 degrees it takes 180 of them to reach 90, fewer when several
// heroes' notifications add up.
void MoveRoad3::onTriggerStay(fh::Collider& other) {
  if (!other.gameObject().compareTag("Hero") || !isTrue || isMoveEnd || !contralObj) return;
  fh::Transform& road = contralObj->transform();
  // A road whose yaw reads 0 or less is not turned at all, and the door stays as it is.
  if (road.localEulerAngles().y <= 0) return;
  if (fh::AudioSource* grind = audioSource.get(); grind && !grind->isPlaying() && AudioScript::getInstance()->isOpenSound)
    grind->play();
  hasAddRotate += rotateSpeed;
  road.rotate({0, rotateSpeed, 0});
  if (hasAddRotate < 90) return;
  if (fh::AudioSource* grind = audioSource.get()) grind->pause();
  // The end pose is set outright to zero angles, so rounding in the summed steps leaves no tilt or
  // gap.
  road.setLocalEulerAngles({0, 0, 0});
  isMoveEnd = true;
  if (door) door->playFromStart("door_open");
  AudioScript::play("Audios/openDoor");
}

void MoveRoad3::onTriggerExit(fh::Collider& other) {
  if (!other.gameObject().compareTag("Hero")) return;
  if (fh::GameObject* top = gameObject().findChild("jiguan1_2")) fh::Tween::moveY(top, 0.0f, 0.2f);
  // Another hero still on the plate starts the sound again with its next stay notification.
  if (isTrue)
    if (fh::AudioSource* grind = audioSource.get()) grind->pause();
}

// The picture hangs under the mini-map and not under this plate, so it would outlive the plate if
// left alone.
void MoveRoad3::onDestroyed() {
  if (trans_miniMap) fh::GameObject::destroy(trans_miniMap);
}
