#pragma once
// Things a UI rectangle shows: images and texts. A graphic with raycastTarget takes presses on its
// rectangle (a full-screen image is a blocker that swallows them).
#include <memory>
#include <string>

#include "engine/core/reflect.h"
#include "engine/ui/Atlas.h"
#include "engine/ui/UiBatch.h"

namespace fh {

class RectTransform;

class Graphic : public Component {
  FH_COMPONENT(Graphic, Component)
public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  float alpha() const { return color.a; }
  void setAlpha(float a) { color.a = a; }
  void setColor(Color c) { color = c; }
  RectTransform* rect() const;

  // Adds this graphic's quads; `toCanvas` maps the object's space to canvas space, `local` is the
  // object's rectangle and `tint` multiplies the colour (button feedback).
  virtual void populate(UiBatch& batch, const Affine2& toCanvas, const UiRect& local, Color tint) = 0;
  void populate(UiBatch& batch, const Affine2& toCanvas, Color tint);

  void onCreated() override;
  static void reflect(Reflect<Graphic>& r);
};

class Image : public Graphic {
  FH_COMPONENT(Image, Graphic)
public:
  // "Atlas/main:btn_green", or the atlas path here and the sprite name in `sprite`.
  std::string atlas;
  std::string sprite;  // empty: a plain colour rectangle
  // "simple" stretches the sprite; "sliced" keeps its border (the default for sprites with one).
  std::string type = "auto";
  std::string fillMethod = "none";  // "none", "horizontal" or "vertical"
  float fillAmount = 1;      // 0..1 of the rectangle shown, for bars
  bool fillFromEnd = false;  // fill from the right (top) instead of the left (bottom)

  void setSprite(const SpriteRef& s);
  void setSprite(const std::shared_ptr<Atlas>& atlas, const std::string& name);
  void clearSprite() { setSprite(SpriteRef{}); }
  SpriteRef spriteRef() const;
  // The resolved sprite (placeholder when broken); none for a plain colour.
  const Sprite* currentSprite();
  // Rectangle size = the sprite's native size.
  void setNativeSize();

  using Graphic::populate;
  void populate(UiBatch& batch, const Affine2& toCanvas, const UiRect& local, Color tint) override;
  static void reflect(Reflect<Image>& r);

private:
  std::shared_ptr<Atlas> atlas_;
  std::string resolvedAtlas_, resolvedSprite_;  // the fields as last resolved
  const Sprite* sprite_ = nullptr;
  bool resolved_ = false;
  void resolve();
};

}  // namespace fh
