#pragma once
// A canvas: the root of a tree of UI objects, drawn over the 3D view. Canvases draw in increasing
// sortOrder (the high canvas above the normal one) and take presses in the opposite order.
// The game's start scene holds two: "Canvas" (sortOrder 0) and "Canvas_High" (sortOrder 10).
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace fh {

class Canvas : public Component {
  FH_COMPONENT(Canvas, Component)
public:
  int sortOrder = 0;

  void onCreated() override;
  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override { onDisabled(); }

  // Enabled canvases of active objects, in drawing order (sortOrder, then age).
  static std::vector<Canvas*> all();
  // The canvas named "Canvas", else the first in drawing order; none when there is none.
  static Canvas* main();
  // Makes the two top-level canvases "Canvas" and "Canvas_High" (layer 5), or returns the ones
  // that exist.
  static void createStandard(GameObject** normal = nullptr, GameObject** high = nullptr);
  static constexpr int kHighSortOrder = 10;

  static void reflect(Reflect<Canvas>& r);

private:
  unsigned long long serial_ = 0;
};

}  // namespace fh
