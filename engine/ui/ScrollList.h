#pragma once
// A vertically scrolling list: its rectangle is the viewport (drawing and presses are clipped to
// it); the child "content" (or the object set in `content`) holds the rows, laid out top to bottom
// with `spacing` between them. Dragging scrolls (a press that moves past a few units stops being a
// click on a row's button); released, it glides to a stop. Scroll 0 shows the first row at the top.
#include "engine/core/reflect.h"
#include "engine/ui/Selectable.h"

namespace fh {

class RectTransform;

class ScrollList : public Component, public DragReceiver {
  FH_COMPONENT(ScrollList, Component)
public:
  Ref<GameObject> content;
  float spacing = 10;
  float paddingTop = 10, paddingBottom = 10;
  bool layoutChildren = true;  // false: the rows keep their own places
  bool expandWidth = false;    // rows take the content's width
  bool inertia = true;
  bool clip = true;

  float scroll() const { return scroll_; }  // units scrolled down from the top
  void setScroll(float y);
  float maxScroll() const;
  float contentHeight() const { return contentHeight_; }
  bool dragging() const { return dragging_; }

  // Places the rows and the content (the layout pass calls it before the rows are laid out).
  void layoutContent();
  GameObject* contentObject();

  void onBeginDrag(Vec2 p) override;
  void onDrag(Vec2 p) override;
  void onEndDrag(Vec2 p) override;
  void update() override;
  static void reflect(Reflect<ScrollList>& r);

private:
  float scroll_ = 0;
  float contentHeight_ = 0;
  float viewportHeight_ = 0;
  bool dragging_ = false;
  float dragStartScroll_ = 0;
  float dragStartY_ = 0;
  float lastY_ = 0;
  double lastTime_ = 0;
  float velocity_ = 0;
};

}  // namespace fh
