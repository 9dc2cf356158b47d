// The 3D stage behind the main menu, as the start scene builds it: the names and places the menu
// moves (camera, heroPoint, the strip of map stages), and a clean load of everything it is made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/core/resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace {

// The resource walk starts from this template, and the last part of that test makes its copy from
// it.
constexpr const char* kWorld = "Prefabs/Menu/MainWorld";

void expectNear(fh::Vec3 got, fh::Vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

// The object itself comes first, then its children, depth first. The callback must not add or
// remove children, because the loop runs over the live list.
void forEachObject(fh::GameObject* o, const std::function<void(fh::GameObject*)>& fn) {
  fn(o);
  for (const auto& c : o->children()) forEachObject(c.get(), fn);
}

// The highest point of a renderer's mesh, in world space, when it covers the world point (x, z)
// from above; none otherwise.
std::optional<float> topAbove(fh::MeshRenderer& r, float x, float z) {
  const fh::MeshData mesh = fh::buildPrimitive(r.mesh);
  const fh::Mat4 toWorld = r.transform().localToWorldMatrix();
  // The bounds start inside out, so the first vertex sets both ends. A mesh without vertices
  // leaves them that way, and the range test below then returns none.
  fh::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const fh::MeshVertex& v : mesh.vertices) {
    const fh::Vec3 p = toWorld.transformPoint(v.position);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // This tests the world-space box around the mesh, not its triangles, and points on the edge
  // count as covered. A unit square turned by 45 degrees has a box reaching about 0.707 each way,
  // so (0.6, 0.6) counts although it lies outside the square. The height returned is likewise the
  // top of the whole mesh, not the height at that point.
  if (x < lo.x || x > hi.x || z < lo.z || z > hi.z) return std::nullopt;
  return hi.y;
}

class MenuWorldTest : public shell_test::ShellTest {};

TEST_F(MenuWorldTest, TheStartSceneHoldsTheNamesAndPlacesTheMenuMoves) {
  ASSERT_NE(buildStart(), nullptr);
  fh::GameObject* mainWorld = world->find("mainWorld");
  ASSERT_NE(mainWorld, nullptr);

  fh::GameObject* camera = mainWorld->findChild("Main Camera");
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(camera->getComponent<fh::Camera>(), nullptr);
  expectNear(camera->transform().localPosition(), {0, 1, -6}, "the camera starts where the main tab puts it");
  expectNear(camera->transform().localEulerAngles(), {5, 0, 0}, "camera rotation");

  fh::GameObject* environment = mainWorld->findChild("Environment");
  ASSERT_NE(environment, nullptr);
  auto* env = environment->getComponent<fh::RenderEnvironment>();
  ASSERT_NE(env, nullptr);
  EXPECT_TRUE(env->fog);
  EXPECT_TRUE(fh::RenderSettings::current().fog) << "applied when the world is built";

  fh::GameObject* heroPoint = mainWorld->findChild("heroPoint");
  ASSERT_NE(heroPoint, nullptr);
  expectNear(heroPoint->transform().position(), {0, 0, 0}, "the hero's stage anchor stands at the world origin");
  ASSERT_GE(heroPoint->childCount(), 1u);
  EXPECT_EQ(heroPoint->child(0)->name(), "shadow") << "the permanent first child, kept when the hero changes";

  fh::GameObject* strip = mainWorld->findChild("MainMapPoint");
  ASSERT_NE(strip, nullptr);
  expectNear(strip->transform().localPosition(), {0, 0, 0}, "map 1 stands under the hero");
  for (int k = 1; k <= 5; ++k) {
    const std::string name = "map" + std::to_string(k);
    fh::GameObject* stage = strip->findChild(name);
    ASSERT_NE(stage, nullptr) << name;
    // The stages stand 12 apart, and sliding the strip to 12 - 12 * k cancels the offset of stage
    // k. Map 3 stands at 24 and the strip goes to -24, which brings that stage under the hero.
    expectNear(stage->transform().localPosition(), {12.0f * static_cast<float>(k - 1), 0, 0}, name + " on the strip");

    // Slid to this stage the way the menu does it, the hero's feet rest on its dais: something of
    // the stage covers the origin from above, with its top at y 0.
    strip->transform().setLocalPosition({12.0f - 12.0f * static_cast<float>(k), 0, 0});
    // The start value lies far below any floor, so a stage with nothing over the origin fails the
    // check instead of passing by chance.
    float top = -1e9f;
    // Tops at 0.5 or higher are left out, so a roof or arch over the hero is not taken for the
    // floor. The highest of the rest wins: tops of -0.3, 0 and 4 give 0, while one of 0.2 would
    // fail the check below.
    forEachObject(stage, [&](fh::GameObject* o) {
      auto* r = o->getComponent<fh::MeshRenderer>();
      if (r && r->mesh.valid())
        if (auto t = topAbove(*r, 0, 0); t && *t < 0.5f) top = std::max(top, *t);
    });
    EXPECT_NEAR(top, 0.0f, 0.02f) << name << ": the floor under the hero";
  }
}

// Every resource path the world's files name, the files of the models it uses included.
void collectPaths(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    for (auto& [key, value] : j.items()) {
      // Only a string under one of these keys is taken as a path. The same key holding an object
      // or array is searched further down instead, and strings under other keys are passed over.
      if (value.is_string() && (key == "model" || key == "material" || key == "fallbackMaterial" || key == "template" ||
                                key == "clip" || key == "preset"))
        out.insert(value.get<std::string>());
      else
        collectPaths(value, out);
    }
  } else if (j.is_array()) {
    for (const auto& v : j) collectPaths(v, out);
  }
}

TEST_F(MenuWorldTest, EveryTemplateModelMaterialAndClipTheWorldNamesLoadsCleanly) {
  std::set<std::string> paths;
  std::vector<std::string> files{kWorld};
  // The list grows while it is walked, so the loop goes by index and asks for the size each time.
  // An iterator could be invalidated by push_back.
  for (size_t i = 0; i < files.size(); ++i) {
    auto text = fh::resources().readText(files[i], {".json"});
    ASSERT_TRUE(text) << files[i];
    // With exceptions turned off, a broken file gives a discarded value, so the test can name the
    // file in its own message.
    const auto doc = nlohmann::json::parse(*text, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << files[i] << " is not JSON";
    std::set<std::string> named;
    collectPaths(doc, named);
    // A path is queued only the first time it is seen, so files that name each other cannot keep
    // the loop going. Only models and templates are read for further paths; materials and clips
    // are just kept for the load check.
    for (const std::string& p : named)
      if (paths.insert(p).second && (p.rfind("Models/", 0) == 0 || p.rfind("Prefabs/", 0) == 0)) files.push_back(p);
  }
  // If the keys no longer matched the files, there would be nothing to load and the checks below
  // would pass empty-handed.
  ASSERT_GT(paths.size(), 10u) << "the stages name their models and materials";

  {
    fh::LogCapture log;
    for (const std::string& p : paths) {
      if (p.rfind("Models/", 0) == 0) {
        // A model that comes back may still be marked broken, so the pointer alone is not enough.
        // The same goes for a placeholder material.
        auto model = fh::ModelDef::load(p);
        EXPECT_TRUE(model && !model->broken) << p;
      } else if (p.rfind("Materials/", 0) == 0) {
        auto material = fh::Material::load(p);
        EXPECT_TRUE(material && !material->placeholder) << p;
      } else if (p.rfind("Anims/", 0) == 0) {
        EXPECT_TRUE(fh::AnimationClip::load(p)) << p;
      } else if (p.rfind("Prefabs/", 0) == 0) {
        EXPECT_TRUE(fh::Prefab::load(p)) << p;
      } else {
        // A path from an unknown folder fails outright, so a new kind of resource cannot slip
        // through unchecked.
        ADD_FAILURE() << "unexpected resource path " << p;
      }
    }
    const auto lines = log.lines();
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(lines.empty()) << lines.front();
  }

  // The copy itself: not one message, and every visible piece drawn with a real material.
  fh::LogCapture log;
  fh::Ref<fh::GameObject> copy = world->instantiate(kWorld);
  ASSERT_TRUE(copy);
  // A few frames let the components start and update, so messages they log after the copy are
  // caught too.
  world->step(3);
  const auto lines = log.lines();
  EXPECT_TRUE(lines.empty()) << lines.front();
  int drawn = 0;
  forEachObject(copy.get(), [&](fh::GameObject* o) {
    EXPECT_NE(o->name(), "placeholder") << "a model that did not load";
    if (auto* r = o->getComponent<fh::MeshRenderer>(); r && r->mesh.valid()) {
      ++drawn;
      auto m = r->effectiveMaterial();
      EXPECT_TRUE(m && !m->placeholder && m != fh::Material::defaultMaterial()) << o->name() << " has no material of its own";
    }
    if (auto* ps = o->getComponent<fh::ParticleSystem>()) {
      EXPECT_FALSE(ps->placeholder()) << o->name();
    }
  });
  // The checks above run only for pieces that were found, so a lower bound on their number keeps a
  // nearly empty world from passing.
  EXPECT_GT(drawn, 100) << "five dressed stages";
}

}  // namespace
