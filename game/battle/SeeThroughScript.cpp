/*
 * Keeps characters visible by swapping the materials of what blocks the camera's view. Each update
 * casts rays from the camera to the hero and the enemies, restores the objects that no longer
 * block, then fades the new ones. faded_ links the steps: it holds each faded object with its
 * renderers and their former materials, so an object already in it is not faded twice. Disabling
 * the component gives everything back.
 */
#include "game/battle/SeeThroughScript.h"

#include <algorithm>
#include <map>

#include "engine/core/resources.h"
#include "engine/physics/physics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/data/EnemyConfigEntity.h"
#include "game/enemies/EnemyManager.h"
#include "game/enemies/EnemyScript.h"

FH_REGISTER_COMPONENT(SeeThroughScript)

void SeeThroughScript::reflect(fh::Reflect<SeeThroughScript>& r) {
  r.field("alpha", &SeeThroughScript::alpha)
      .readable("fadedCount", [](const SeeThroughScript& s) { return static_cast<int>(s.faded_.size()); });
}

namespace {

// Where a character is looked at: its "hitPoint" (chest height), else a metre above its feet.
fh::Vec3 aimPoint(const fh::GameObject& obj) {
  // Aiming at the feet would let low objects and the ground count as blocking the view.
  if (const fh::GameObject* p = obj.findChild("hitPoint")) return p->transform().position();
  return obj.transform().position() + fh::Vec3{0, 1, 0};
}

// The object a hit collider stands for: the nearest one up its parents tagged "Wall".
fh::GameObject* wallOf(fh::GameObject* obj) {
  for (fh::GameObject* o = obj; o; o = o->parent())
    if (o->compareTag("Wall")) return o;
  return nullptr;
}

bool isBoss(const fh::GameObject& obj) {
  const EnemyScript* e = obj.getComponent<EnemyScript>();
  return e && !e->isDie && e->enemyConfigData && e->enemyConfigData->isBoss == 1;
}

}  // namespace

std::shared_ptr<fh::Material> SeeThroughScript::seeThroughOf(const std::shared_ptr<fh::Material>& material) const {
  // Keyed by the material, which the entry keeps alive so that its address is never reused.
  static std::map<const fh::Material*, std::pair<std::shared_ptr<fh::Material>, std::shared_ptr<fh::Material>>> cache;
  if (!material) return nullptr;
  auto it = cache.find(material.get());
  if (it != cache.end()) return it->second.second;
  std::shared_ptr<fh::Material> look;
  const std::string path = material->path + "_Alpha";
  if (!material->path.empty() && fh::resources().find(path, {".json"})) look = fh::Material::load(path);
  if (!look || look->placeholder) {
    look = std::make_shared<fh::Material>(*material);
    look->path = path;
    // The lower value wins: an opaque material drops from 1 to 0.3, while one already at 0.2 stays
    // there.
    look->alpha = std::min(look->alpha, alpha);
    look->transparent = true;
  }
  cache[material.get()] = {material, look};
  return look;
}

std::vector<fh::GameObject*> SeeThroughScript::fadedObjects() const {
  std::vector<fh::GameObject*> out;
  for (const Faded& f : faded_)
    if (fh::GameObject* o = f.object.get()) out.push_back(o);
  return out;
}

void SeeThroughScript::collectHiders(fh::Vec3 from, fh::Vec3 to, const fh::GameObject& target, bool hero,
                                     std::vector<fh::GameObject*>& out) const {
  fh::Vec3 dir = to - from;
  float left = dir.length();
  // Too short to give a direction; dividing by a length near zero would spoil the ray.
  if (left < 1e-3f) return;
  dir = dir * (1.0f / left);
  fh::Physics& physics = fh::Physics::instance();
  // Walks the ray from hit to hit, six at most, and ends at the target or any of its children.
  // Other colliders are passed through without being listed. One wall may be listed twice, which
  // the check against faded_ in update absorbs.
  for (int i = 0; i < 6 && left > 0; ++i) {
    fh::RaycastHit hit;
    if (!physics.raycast(from, dir, left, &hit) || !hit.collider) return;
    fh::GameObject* obj = &hit.collider->gameObject();
    if (obj == &target || obj->isDescendantOf(&target)) return;
    if (fh::GameObject* wall = wallOf(obj)) out.push_back(wall);
    else if (hero && isBoss(*obj)) out.push_back(obj);
    // Restarts slightly behind the hit so that the same surface is not found again: with 10 left
    // and a hit at 4, the next ray starts 4.05 further on and has 5.95 to go.
    const float step = hit.distance + 0.05f;
    from = from + dir * step;
    left -= step;
  }
}

void SeeThroughScript::update() {
  GameScript* game = GameScript::s_instance.get();
  // Stays empty without a running battle, and then everything still faded is restored below.
  std::vector<fh::GameObject*> hiders;
  if (game) {
    const fh::Vec3 eye = transform().position();
    if (HeroScript* me = game->myHeroScript.get(); me && !me->isDie)
      collectHiders(eye, aimPoint(me->gameObject()), me->gameObject(), true, hiders);
    for (const auto& e : EnemyManager::list)
      if (fh::GameObject* enemy = e.get()) collectHiders(eye, aimPoint(*enemy), *enemy, false, hiders);
  }
  // Give back the look of what no longer hides anyone, then fade what newly does.
  for (Faded& f : faded_) {
    fh::GameObject* o = f.object.get();
    if (!o || std::find(hiders.begin(), hiders.end(), o) == hiders.end()) restore(f);
  }
  // An empty renderer list marks an entry as finished: restore clears the list, and fade never
  // stores an entry without renderers.
  faded_.erase(std::remove_if(faded_.begin(), faded_.end(), [](const Faded& f) { return f.renderers.empty(); }),
               faded_.end());
  for (fh::GameObject* o : hiders)
    if (std::none_of(faded_.begin(), faded_.end(), [o](const Faded& f) { return f.object.get() == o; })) fade(*o);
}

void SeeThroughScript::fade(fh::GameObject& obj) {
  Faded f{obj.ref(), {}};
  std::vector<fh::MeshRenderer*> renderers;
  obj.getComponentsInChildren(renderers);
  for (fh::MeshRenderer* r : renderers) {
    std::shared_ptr<fh::Material> look = seeThroughOf(r->effectiveMaterial());
    if (!look) continue;
    // Saves the renderer's own material setting, not the effective one used for the look, so that
    // a renderer which inherited its material goes back to inheriting. It has to be read before
    // setMaterial replaces it.
    f.renderers.push_back({r->ref<fh::MeshRenderer>(), r->material});
    r->setMaterial(look);
  }
  if (!f.renderers.empty()) faded_.push_back(std::move(f));
}

void SeeThroughScript::restore(Faded& f) {
  for (FadedRenderer& r : f.renderers)
    if (fh::MeshRenderer* renderer = r.renderer.get()) renderer->setMaterial(r.material);
  f.renderers.clear();
}

void SeeThroughScript::restoreAll() {
  for (Faded& f : faded_) restore(f);
  faded_.clear();
}

// update no longer runs once disabled, so anything still faded would stay see-through.
void SeeThroughScript::onDisabled() { restoreAll(); }
