#pragma once
// What UI components do with presses. A press goes to the topmost raycast target under the
// pointer and from there to the nearest object, itself or an ancestor, with a component that
// takes presses (buttons, input fields); drags go to the nearest one that takes drags (lists).
#include "engine/ui/UiSpace.h"

namespace fh {

class PointerReceiver {
public:
  virtual ~PointerReceiver() = default;
  virtual void onPointerDown(Vec2 canvasPoint) = 0;
  // over: the release happened over this receiver (a click).
  virtual void onPointerUp(Vec2 canvasPoint, bool over) = 0;
  // The press turned into a drag of a list, or was taken away.
  virtual void onPointerCancel() {}
  // A press landed elsewhere (input fields lose focus).
  virtual void onPressElsewhere() {}
};

class DragReceiver {
public:
  virtual ~DragReceiver() = default;
  virtual void onBeginDrag(Vec2 canvasPoint) = 0;
  virtual void onDrag(Vec2 canvasPoint) = 0;
  virtual void onEndDrag(Vec2 canvasPoint) = 0;
};

}  // namespace fh
