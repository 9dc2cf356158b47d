#pragma once
// Keeps the battle camera at a fixed offset from the local hero; never turns it.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

class CameraTrack : public fh::Component {
  FH_COMPONENT(CameraTrack, fh::Component)

public:
  static inline fh::Ref<CameraTrack> s_instance;

  fh::Ref<fh::GameObject> target;  // the hero followed
  bool isEnable = true;            // following
  fh::Vec3 pianyi_pos;             // target position minus camera position, fixed by setTarget

  // Follows target from now on, keeping the current offset.
  void setTarget(fh::GameObject* newTarget);
  void setIsEnable(bool enable) { isEnable = enable; }

  void onCreated() override;
  void update() override;

  static void reflect(fh::Reflect<CameraTrack>& r);
};
