/*
 * Answers questions about where UI objects are and what they show, returning nullopt when the
 * needed canvas, rectangle or text component is missing.
 */
#include "engine/ui/UiQuery.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace fh::ui {

std::optional<Vec2> canvasToScreen(Vec2 canvasPoint) {
  if (!Canvas::main()) return std::nullopt;
  return UiSpace::canvasToWindow(canvasPoint);
}

std::optional<Vec2> screenCentreOf(const GameObject& obj) {
  const auto* rt = obj.getComponent<RectTransform>();
  if (!rt || !rt->canvasObject()) return std::nullopt;
  return UiSpace::canvasToWindow(rt->canvasCentre());
}

// With both components present the Text wins, and the InputField's own string is not consulted.
std::optional<std::string> textOf(const GameObject& obj) {
  if (const auto* t = obj.getComponent<Text>()) return t->shownText();
  if (const auto* f = obj.getComponent<InputField>()) return f->text;
  return std::nullopt;
}

}  // namespace fh::ui
