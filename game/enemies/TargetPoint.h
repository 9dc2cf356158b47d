#pragma once
// One object followed on the mini-map and its dot.
#include "engine/core/object.h"

struct TargetPoint {
  fh::Ref<fh::GameObject> target;  // the followed scene object
  fh::Ref<fh::GameObject> point;   // its dot, a child of the map picture
};
