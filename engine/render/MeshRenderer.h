#pragma once
// Draws one mesh with a material.
//
// Material rule: a renderer uses its own `material` when it has one; otherwise the material of the
// nearest object above it whose MeshRenderer names one; otherwise its `fallbackMaterial` (the
// model file's default); otherwise light grey. So setting the material of a model's root renderer
// (a hero's "skin") re-dresses every part that has no material of its own. A part's colour is its
// fixed `color` when set, else the palette entry `slot` of that material, else the material's
// colour.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace fh {

class StaticBatch;

struct ColorOverride {
  bool set = false;
  Color value;
};

template <>
struct FieldCodec<ColorOverride> {
  static bool fromJson(const nlohmann::json& j, ColorOverride& out, FieldContext&, std::string& err) {
    if (j.is_null()) { out.set = false; return true; }
    if (!colorFromJson(j, out.value, err)) return false;
    out.set = true;
    return true;
  }
  static Value toValue(const ColorOverride& c) { return c.set ? FieldCodec<Color>::toValue(c.value) : Value(); }
};

template <>
struct FieldCodec<PrimitiveSpec> {
  static bool fromJson(const nlohmann::json& j, PrimitiveSpec& out, FieldContext&, std::string& err) {
    if (j.is_null()) { out = PrimitiveSpec{}; return true; }
    return parsePrimitive(j, out, err);
  }
  static Value toValue(const PrimitiveSpec& s) { return Value(s.key()); }
};

class MeshRenderer : public Component {
  FH_COMPONENT(MeshRenderer, Component)
public:
  PrimitiveSpec mesh;            // none: draws nothing, but still dresses the parts below
  std::string material;          // "Materials/<name>", "" to inherit
  std::string fallbackMaterial;  // used when nothing is inherited
  int slot = -1;
  ColorOverride color;

  // Swaps the material at run time ("" to inherit again).
  void setMaterial(const std::string& path);
  void setMaterial(std::shared_ptr<Material> m);
  // The material this renderer names itself (none when it inherits).
  std::shared_ptr<Material> ownMaterial();
  // The material in effect after inheritance.
  std::shared_ptr<Material> effectiveMaterial();
  // The same without counting a reference: valid while this renderer and its ancestors keep it.
  const Material& resolveMaterial();
  // The colour drawn: fixed colour or palette slot of the effective material, alpha applied.
  Color effectiveColor();
  Color effectiveColor(const Material& effective) const;

  // The static batch that draws this renderer as part of its merged mesh (none: drawn alone).
  StaticBatch* staticBatch() const { return batch_; }

  // What the renderer keeps of the GPU mesh it was last drawn with (the renderer's business).
  struct DrawCache {
    PrimitiveSpec spec;  // the mesh field it was made for
    int mesh = -1;       // index of the (unit) mesh drawn
    int coarse = -1;     // the same with fewer facets, for when it is tiny on screen (or mesh)
    Vec3 scale{1, 1, 1}; // stretches the unit mesh to the primitive's size
    unsigned owner = 0;  // the renderer it belongs to
  };
  DrawCache& drawCache() { return drawCache_; }

  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

  static const std::vector<MeshRenderer*>& all();  // enabled renderers of live objects
  static void reflect(Reflect<MeshRenderer>& r);

private:
  friend class StaticBatch;
  std::string loadedPath_;
  std::shared_ptr<Material> loaded_;
  std::shared_ptr<Material> direct_;  // set by setMaterial(shared_ptr)
  StaticBatch* batch_ = nullptr;
  DrawCache drawCache_;
  const Material* ownMaterialPtr();
};

}  // namespace fh
