#pragma once
// The UI service: lays the canvases out, routes presses and drags (in the input phase, right after
// the input service), and draws the canvases as an overlay of the renderer.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/UiBatch.h"

namespace fh {

class Canvas;
class Graphic;
class PointerReceiver;
class DragReceiver;

class UiSystem : public System {
public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  static UiSystem& get() { return Engine::current().service<UiSystem>(); }
  static UiSystem* find() { return Engine::exists() ? Engine::current().findService<UiSystem>() : nullptr; }

  // One laid-out UI object of this frame, in drawing order.
  struct Node {
    GameObject* obj;
    Graphic* graphic;        // may be none
    Affine2 toCanvas;        // object space to canvas space, as drawn
    Affine2 hitToCanvas;     // the same without pressed-button feedback (presses use it)
    UiRect rect;             // the object's rectangle in its own space
    int clip;                // index into clips(), -1: none
    int canvas;              // index into the canvases of this pass
    float tintR, tintG, tintB, tintA;
  };

  // Lays every canvas out: keeps anchored positions, runs list layouts, computes every object's
  // map to canvas space. Cheap enough to run twice a frame (before presses and before drawing).
  void layout();
  // What layout() changes in the objects (anchored positions, list layouts) without the nodes; they
  // are laid out again when next asked for. The input phase runs this in frames without a press
  // or a release.
  void keepLayout();
  const std::vector<Node>& nodes() {
    if (nodesStale_) layout();
    return nodes_;
  }
  const std::vector<UiRect>& clips() {
    if (nodesStale_) layout();
    return clips_;
  }

  // The topmost raycast target under a canvas point (high canvas first, later children first);
  // none when nothing is there.
  GameObject* raycast(Vec2 canvasPoint);
  // Where a press at that point goes: the receiver (none: swallowed or nothing there).
  Component* pressReceiverAt(Vec2 canvasPoint, Component** dragReceiver = nullptr);

  // The drawing of this frame as quads (layout first).
  void buildBatch(UiBatch& batch);
  const UiBatch& lastBatch() const { return batch_; }

  void step(Engine& engine, float dt) override;
  // Draw-call count of the last drawn frame (0 headless).
  int lastDrawCalls() const { return drawCalls_; }

  static constexpr float kDragThreshold = 12;  // canvas units

private:
  Engine& engine_;
  std::vector<Node> nodes_;
  std::vector<UiRect> clips_;
  std::vector<Canvas*> canvases_;
  UiBatch batch_;
  int overlayId_ = 0;
  int drawCalls_ = 0;

  // Press state
  Ref<Component> press_, drag_;
  Vec2 pressStart_{};
  bool pressing_ = false, dragging_ = false;

  struct Gl;
  std::unique_ptr<Gl> gl_;
  void draw();
  void registerOverlay();
  bool nodesStale_ = false;  // keepLayout() ran after the last layout()
  template <bool Nodes>
  void walkCanvases(const std::vector<Canvas*>& canvases);
  template <bool Nodes>
  void walk(GameObject& obj, const Affine2& parent, const Affine2& parentHit, Vec2 parentSize, Vec2 parentPivot, int clip,
            int canvas, Color tint);
  void dispatchPointer();
  static Component* receiverFrom(GameObject* hit, bool wantDrag);
};

}  // namespace fh
