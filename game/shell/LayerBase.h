#pragma once
// Common base of the screen components: a layer is the root of a copied screen template and
// closes by destroying that root, and with it the whole screen.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class LayerBase : public fh::Component {
  FH_COMPONENT(LayerBase, fh::Component)

public:
  // Destroys the object carrying this component (at the end of the frame).
  virtual void close();

  static void reflect(fh::Reflect<LayerBase>& r);
};
