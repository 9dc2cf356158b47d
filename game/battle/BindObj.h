#pragma once
// The hero's weapon mounts: each listed object holds one child per weapon, "Weapons_" + weapon
// id; the hero shows the one in use and hides the others.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

class BindObj : public fh::Component {
  FH_COMPONENT(BindObj, fh::Component)

public:
  std::vector<fh::Ref<fh::GameObject>> weaponPointList;  // set in the hero template

  static void reflect(fh::Reflect<BindObj>& r);
};
