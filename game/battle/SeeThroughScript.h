#pragma once
// On the battle camera: a wall, pillar or crate that stands between the camera and a character
// (the local hero, every living enemy), or a boss that stands in front of the hero, is drawn
// see-through while it hides them and gets its own look back afterwards. The camera itself keeps
// the place the battle gives it. The see-through look of a material "Materials/x" is
// "Materials/x_Alpha" when that file exists, else a copy of x at `alpha`.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace fh {
struct Material;
class MeshRenderer;
}  // namespace fh

class SeeThroughScript : public fh::Component {
  FH_COMPONENT(SeeThroughScript, fh::Component)

public:
  float alpha = 0.3f;  // how much of a hiding object still shows, when it has no "_Alpha" look

  // The objects drawn see-through now.
  std::vector<fh::GameObject*> fadedObjects() const;
  // The see-through look of a material (cached per material).
  std::shared_ptr<fh::Material> seeThroughOf(const std::shared_ptr<fh::Material>& material) const;

  void update() override;
  void onDisabled() override;

  static void reflect(fh::Reflect<SeeThroughScript>& r);

private:
  struct FadedRenderer {
    fh::Ref<fh::MeshRenderer> renderer;
    std::string material;  // its own material before the fade ("" when it inherited one)
  };
  struct Faded {
    fh::Ref<fh::GameObject> object;
    std::vector<FadedRenderer> renderers;
  };
  std::vector<Faded> faded_;

  // What stands between the camera and the point; boss bodies count when `hero` is the target.
  void collectHiders(fh::Vec3 from, fh::Vec3 to, const fh::GameObject& target, bool hero,
                     std::vector<fh::GameObject*>& out) const;
  void fade(fh::GameObject& obj);
  static void restore(Faded& f);
  void restoreAll();
};
