#pragma once
// Pressure plate: sinks, sounds and vibrates under a hero. The driving plate (isTrue) also turns
// its road by rotateSpeed per stay notification while a hero stands on it; after 90 degrees the
// road is in place and the door opens. The road's picture on the mini-map turns with it.
// Child "jiguan1_2" (the plate's top).
//
// Object references: where a field stands for a transform it holds the object carrying it.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace fh {
class Animator;
class AudioSource;
}  // namespace fh

class MoveRoad3 : public fh::Component {
  FH_COMPONENT(MoveRoad3, fh::Component)

public:
  bool isTrue = false;                      // this plate drives the road; set in the map
  fh::Ref<fh::GameObject> contralObj;       // the road that turns; set in the map
  fh::Ref<fh::AudioSource> audioSource;     // grinding sound; set in the map
  fh::Ref<fh::Animator> door;               // opens ("door_open") when the road is in place
  bool isMoveEnd = false;                   // the road has finished turning
  float rotateSpeed = 0.5f;                 // degrees per stay notification
  fh::Ref<fh::GameObject> trans_miniMap;    // the road's picture on the mini-map
  float hasAddRotate = 0;                   // degrees turned so far

  // Driving plate: makes the mini-map picture ("map1_3_1").
  void start() override;
  // Driving plate: turns the picture with the road.
  void update() override;
  void onTriggerEnter(fh::Collider& other) override;
  void onTriggerStay(fh::Collider& other) override;
  void onTriggerExit(fh::Collider& other) override;
  // Removes the mini-map picture.
  void onDestroyed() override;

  static void reflect(fh::Reflect<MoveRoad3>& r);
};
