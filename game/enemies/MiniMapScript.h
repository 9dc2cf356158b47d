#pragma once
// The HUD's mini-map: the picture of the current map ("map" + theme + "_" + level in the map
// atlas) with a dot for every hero (green), enemy (red) and teleport (cyan), moved every frame to
// basePos + centerPos + worldScale x (world x, world z). A dot goes when its object is gone.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "game/enemies/TargetPoint.h"

namespace fh {
class Image;
}

class MiniMapScript : public fh::Component {
  FH_COMPONENT(MiniMapScript, fh::Component)

public:
  static inline fh::Ref<MiniMapScript> s_instance;

  fh::Ref<fh::GameObject> demo_point;    // the dot template; set in the HUD
  fh::Ref<fh::Image> mapImg;             // the map picture, parent of the dots
  fh::Ref<fh::GameObject> btn_eye;       // set in the HUD; no behaviour
  fh::Vec2 basePos;                      // offset of the world origin on the picture
  fh::Vec2 centerPos;                    // further offset, from the map-level row
  float worldScale = 4;                  // picture units per world unit
  std::vector<TargetPoint> list_point;   // followed objects in registration order

  void setMap(int theme, int mapId);
  // A new dot for target (no duplicate check).
  void addTarget(fh::GameObject* target);
  // Local scale (1, 1, 1) or (0, 1, 1).
  void setIsShow(bool isShow);

  void onCreated() override;
  // Dot placement and removal.
  void update() override;

  static void reflect(fh::Reflect<MiniMapScript>& r);
};
