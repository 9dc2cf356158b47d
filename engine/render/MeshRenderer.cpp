/*
 * Keeps the list of enabled mesh renderers and works out the material and colour each one is drawn
 * with. The search goes from the renderer's own material through its ancestors to the fallback and
 * then the default; resolveMaterial returns a plain reference and effectiveMaterial a counted
 * pointer by the same order. A loaded material stays in loaded_ under the path in loadedPath_, one
 * slot that own material and fallback share. Material changes made through setMaterial are passed
 * on to StaticBatch.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/render/StaticBatch.h"

namespace fh {

namespace {
std::vector<MeshRenderer*>& meshRendererRegistry() {
  static std::vector<MeshRenderer*> r;
  return r;
}
}  // namespace

FH_REGISTER_COMPONENT(MeshRenderer)

void MeshRenderer::reflect(Reflect<MeshRenderer>& r) {
  r.field("mesh", &MeshRenderer::mesh)
      .field("material", &MeshRenderer::material)
      .field("fallbackMaterial", &MeshRenderer::fallbackMaterial)
      .field("slot", &MeshRenderer::slot)
      .field("color", &MeshRenderer::color)
      .handler("setMaterial", static_cast<void (MeshRenderer::*)(const std::string&)>(&MeshRenderer::setMaterial));
}

const std::vector<MeshRenderer*>& MeshRenderer::all() { return meshRendererRegistry(); }

void MeshRenderer::onEnabled() {
  meshRendererRegistry().push_back(this);
  StaticBatch::rendererEnabled(*this);
}

void MeshRenderer::onDisabled() {
  auto& r = meshRendererRegistry();
  // Erasing does nothing when the renderer is no longer listed, so onDestroyed can run this after
  // an earlier disable.
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  if (batch_) batch_->memberLeft(*this);
}

void MeshRenderer::onDestroyed() {
  onDisabled();
  StaticBatch::rendererDestroyed(*this);
}

void MeshRenderer::setMaterial(const std::string& path) {
  material = path;
  direct_.reset();
  StaticBatch::materialChanged(*this);
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> m) {
  direct_ = std::move(m);
  // A null pointer empties the path as well, which puts the renderer back to inheriting.
  material = direct_ ? direct_->path : "";
  if (direct_) {
    loadedPath_ = material;
    loaded_ = direct_;
  }
  StaticBatch::materialChanged(*this);
}

const Material* MeshRenderer::ownMaterialPtr() {
  // A material handed over directly counts only while the field still holds its path, so writing
  // another path to the field overrides it. The test comes before the empty check, so a material
  // without a path still counts.
  if (direct_ && direct_->path == material) return direct_.get();
  if (material.empty()) return nullptr;
  if (material != loadedPath_ || !loaded_) {
    loaded_ = Material::load(material);
    loadedPath_ = material;
  }
  return loaded_.get();
}

std::shared_ptr<Material> MeshRenderer::ownMaterial() {
  if (!ownMaterialPtr()) return nullptr;
  return direct_ && direct_->path == material ? direct_ : loaded_;
}

const Material& MeshRenderer::resolveMaterial() {
  if (const Material* m = ownMaterialPtr()) return *m;
  for (GameObject* o = gameObject().parent(); o; o = o->parent())
    if (auto* r = o->getComponent<MeshRenderer>())
      if (const Material* m = r->ownMaterialPtr()) return *m;
  if (!fallbackMaterial.empty()) {
    if (fallbackMaterial != loadedPath_ || !loaded_) {
      loaded_ = Material::load(fallbackMaterial);
      loadedPath_ = fallbackMaterial;
    }
    return *loaded_;
  }
  return *Material::defaultMaterial();
}

std::shared_ptr<Material> MeshRenderer::effectiveMaterial() {
  if (auto m = ownMaterial()) return m;
  for (GameObject* o = gameObject().parent(); o; o = o->parent())
    if (auto* r = o->getComponent<MeshRenderer>())
      if (auto m = r->ownMaterial()) return m;
  if (!fallbackMaterial.empty()) {
    resolveMaterial();  // loads the fallback
    return loaded_;
  }
  return Material::defaultMaterial();
}

Color MeshRenderer::effectiveColor(const Material& m) const {
  if (m.placeholder) return m.color;  // broken input stays plainly visible
  Color c = color.set ? color.value : m.slotColor(slot);
  // The alphas multiply: a colour with alpha 0.8 on a material with alpha 0.5 gives 0.4.
  c.a *= m.alpha;
  return c;
}

Color MeshRenderer::effectiveColor() { return effectiveColor(resolveMaterial()); }

}  // namespace fh
