#pragma once
// Marks a map's teleport: shows it on the mini-map. The teleport itself is the object tagged
// "TP" that the hero's character controller runs into.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class TPScript : public fh::Component {
  FH_COMPONENT(TPScript, fh::Component)

public:
  // Adds this object to the mini-map's targets.
  void start() override;

  static void reflect(fh::Reflect<TPScript>& r);
};
