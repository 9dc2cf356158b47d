#pragma once
// What tools outside the UI (the script runner, tests, debug tools) ask of UI objects.
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace fh::ui {

// A point on the main canvas (reference 720 x 1560 units, origin at the centre, +y up) in window
// pixels (origin top-left, y down); none when there is no canvas.
std::optional<Vec2> canvasToScreen(Vec2 canvasPoint);
// The centre of the object's UI rectangle in window pixels; none when it is not a UI object.
std::optional<Vec2> screenCentreOf(const GameObject& obj);
// The text shown by a text component on the object; none when it has none.
std::optional<std::string> textOf(const GameObject& obj);

}  // namespace fh::ui
