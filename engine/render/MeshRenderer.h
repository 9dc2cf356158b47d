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
  // The colour drawn: fixed colour or palette slot of the effective material, alpha applied.
  Color effectiveColor();

  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

  static const std::vector<MeshRenderer*>& all();  // enabled renderers of live objects
  static void reflect(Reflect<MeshRenderer>& r);

private:
  std::string loadedPath_;
  std::shared_ptr<Material> loaded_;
  std::shared_ptr<Material> direct_;  // set by setMaterial(shared_ptr)
};

}  // namespace fh
