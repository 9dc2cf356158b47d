// Materials, models and particle presets read from files: the parts become child objects, the
// material rule dresses them, and broken files give one error and a magenta stand-in.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/resources.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "support/harness.h"

using namespace fh;

namespace {

// Writes small JSON files into a temporary resource root, loads them through the normal loaders
// and checks the colours, child objects and log lines that result. Loaded files are cached by path
// in static caches, so the fixture empties them around each test. Most colour checks go through
// effectiveColor(), where a part's fixed colour, its own material, an inherited one and the model
// file's default compete. Broken files are recognised by this magenta and by exactly one log line
// that names the file.
const Color kMagenta{1, 0, 1, 1};

// Gives each test its own folder of resources. The caches outlive a test, and paths such as
// Materials/T/red are reused between tests, so a stale entry would hide the file just written.
class RenderFiles : public ::testing::Test {
protected:
  test::TestWorld world;
  test::TempDir dir;
  // The temporary folder goes in front of the other roots, so that the files written here are
  // found first.
  void SetUp() override {
    resources().pushFrontRoot(dir.path());
    Material::clearCache();
    ModelDef::clearCache();
    ParticleSystem::clearPresetCache();
  }
  void TearDown() override {
    Material::clearCache();
    ModelDef::clearCache();
    ParticleSystem::clearPresetCache();
  }
  // Takes the path as the loaders do, without the extension, and creates the folders on the way.
  void write(const std::string& path, const std::string& text) {
    auto f = dir.path() / (path + ".json");
    std::filesystem::create_directories(f.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a loader asks for it.
    std::ofstream(f) << text;
  }
  // Counts the log lines that contain the path, whatever their level. Tests that load several
  // files clear the log first, so that the count belongs to one case.
  size_t errorsNaming(const std::string& file) {
    size_t n = 0;
    for (auto& l : world.log().lines())
      if (l.find(file) != std::string::npos) ++n;
    return n;
  }
  // Five parts that cover the colour rules: body uses slot 0, sword slot 1, gem has a fixed
  // colour, and armR and pivot have no mesh. In red the two slots are red and green, in both blue
  // files blue and yellow.
  void writeKnight() {
    write("Materials/T/red", R"({"color": "#FF0000", "palette": ["#FF0000", "#00FF00"]})");
    write("Materials/T/blue", R"({"color": "#0000FF", "palette": ["#0000FF", "#FFFF00"], "rim": 0.5})");
    write("Materials/T/blue_Alpha", R"({"color": "#0000FF", "palette": ["#0000FF", "#FFFF00"], "alpha": 0.4})");
    write("Models/T/knight", R"({
      "material": "Materials/T/blue",
      "parts": [{"name": "body", "primitive": "box", "size": [1, 1, 0.5], "position": [0, 1, 0], "slot": 0, "children": [
                   {"name": "armR", "position": [0.6, 0.4, 0], "children": [
                      {"name": "sword", "primitive": "box", "size": [0.1, 1, 0.1], "slot": 1},
                      {"name": "gem", "primitive": "sphere", "radius": 0.1, "color": "#FFFFFF"}]}]},
                {"name": "pivot"}]})");
  }
};

// Null objects or renderers are recorded as failures and give a default colour, so the calling
// test goes on instead of crashing.
Color colorOf(GameObject* o) {
  EXPECT_TRUE(o);
  if (!o) return {};
  auto* r = o->getComponent<MeshRenderer>();
  EXPECT_TRUE(r);
  return r ? r->effectiveColor() : Color{};
}

}  // namespace

TEST_F(RenderFiles, MaterialFileIsRead) {
  write("Materials/T/full", R"({"color": "#336699", "palette": ["#FF0000", [0, 1, 0]], "emission": "#101010",
                               "alpha": 0.5, "rim": 0.8, "rimColor": "#FFEEDD", "unlit": true})");
  auto m = Material::load("Materials/T/full");
  EXPECT_FALSE(m->placeholder);
  // The blue byte 0x99 is 153, and 153 / 255 is 0.6.
  EXPECT_NEAR(m->color.b, 0.6f, 0.01f);
  ASSERT_EQ(m->palette.size(), 2u);
  EXPECT_EQ(m->slotColor(1), (Color{0, 1, 0, 1}));
  EXPECT_EQ(m->slotColor(7), m->color) << "slots beyond the palette take the base colour";
  EXPECT_TRUE(m->blended()) << "alpha below 1 goes to the blended pass";
  EXPECT_TRUE(m->unlit);
  EXPECT_FLOAT_EQ(m->rim, 0.8f);
  // The pointers are compared, not the contents: a second load must hand out the same object.
  EXPECT_EQ(Material::load("Materials/T/full").get(), m.get()) << "cached";
}

TEST_F(RenderFiles, BrokenMaterialsGiveOneErrorAndThePlaceholder) {
  struct Case {
    const char* name;
    const char* text;
    const char* reason;
  };
  for (const Case& c : std::vector<Case>{{"notjson", "{ \"color\": ", "not valid JSON"},
                                         {"badcolour", R"({"color": "purple-ish"})", "\"color\""},
                                         {"badalpha", R"({"alpha": 3})", "\"alpha\""},
                                         {"typo", R"({"colour": "#FFFFFF"})", "unknown key \"colour\""}}) {
    // Each case has its own path, because a cached placeholder from one case would otherwise
    // answer for the next.
    std::string path = std::string("Materials/T/") + c.name;
    write(path, c.text);
    world.log().clear();
    auto m = Material::load(path);
    Material::load(path);  // asked again: no second message
    EXPECT_TRUE(m->placeholder) << c.name;
    EXPECT_EQ(m->color, kMagenta);
    EXPECT_EQ(errorsNaming(path), 1u) << c.name;
    EXPECT_TRUE(world.log().contains(c.reason)) << c.name;
  }
  world.log().clear();
  EXPECT_TRUE(Material::load("Materials/T/nowhere")->placeholder);
  EXPECT_EQ(errorsNaming("Materials/T/nowhere"), 1u);
}

TEST_F(RenderFiles, ModelPartsBecomeChildObjectsThatInheritTheRootMaterial) {
  writeKnight();
  auto hero = world.instantiateJson(R"({"name": "hero", "children": [
      {"name": "skin", "model": "Models/T/knight", "components": [{"type": "MeshRenderer", "material": "Materials/T/red"}]}]})");
  ASSERT_TRUE(hero);
  GameObject* skin = hero->findChild("skin");
  ASSERT_TRUE(skin);
  GameObject* sword = hero->findChild("skin/body/armR/sword");
  ASSERT_TRUE(sword) << "parts are found by path, so animations can move them one by one";
  EXPECT_TRUE(hero->findChild("skin/pivot"));
  EXPECT_FLOAT_EQ(hero->findChild("skin/body/armR")->transform().localPosition().x, 0.6f);
  EXPECT_FALSE(hero->findChild("skin/body/armR")->getComponent<MeshRenderer>()->mesh.valid()) << "a pivot draws nothing";

  // The skin's material dresses every part by slot; fixed colours stay.
  EXPECT_EQ(colorOf(hero->findChild("skin/body")), (Color{1, 0, 0, 1}));
  EXPECT_EQ(colorOf(sword), (Color{0, 1, 0, 1}));
  EXPECT_EQ(colorOf(hero->findChild("skin/body/armR/gem")), (Color{1, 1, 1, 1}));

  // Swapping the root renderer's material re-dresses the whole body at once.
  skin->getComponent<MeshRenderer>()->setMaterial("Materials/T/blue_Alpha");
  Color c = colorOf(sword);
  // The colour is yellow, slot 1 of blue_Alpha, and is compared with alpha set to 1 because the
  // file's 0.4 is checked separately below.
  EXPECT_EQ((Color{c.r, c.g, c.b, 1}), (Color{1, 1, 0, 1}));
  EXPECT_NEAR(c.a, 0.4f, 1e-5f) << "the see-through variant carries its alpha to every part";
  EXPECT_TRUE(sword->getComponent<MeshRenderer>()->effectiveMaterial()->blended());

  // A part's own material wins over the inherited one.
  sword->getComponent<MeshRenderer>()->setMaterial("Materials/T/red");
  // The sword is green again while the skin still wears blue_Alpha. Its own material is also read
  // through slot 1, not through the base colour.
  EXPECT_EQ(colorOf(sword), (Color{0, 1, 0, 1}));

  // With no renderer above, parts take the model file's material.
  auto bare = world.instantiateJson(R"({"name": "bare", "model": "Models/T/knight"})");
  // This object has no MeshRenderer of its own, so the model file's blue applies, and the body
  // takes slot 0 of it.
  EXPECT_EQ(colorOf(bare->findChild("body")), (Color{0, 0, 1, 1}));
}

TEST_F(RenderFiles, ModelsLoadFromCodeUnderALiveObject) {
  writeKnight();
  auto obj = world.create("live");
  EXPECT_TRUE(attachModel(*obj, "Models/T/knight"));
  world.step();
  ASSERT_TRUE(obj->findChild("body/armR/sword"));
  EXPECT_TRUE(obj->findChild("body/armR/sword")->activeInHierarchy());
  // The count covers nested parts and those without a mesh: body, armR, sword, gem and pivot.
  EXPECT_EQ(ModelDef::load("Models/T/knight")->partCount(), 5u);
}

TEST_F(RenderFiles, BrokenModelsGiveOneErrorAndAMagentaPlaceholder) {
  struct Case {
    const char* name;
    const char* text;
    const char* reason;
  };
  // The nested case expects the position of the bad part in the message, parts/0/children/0 for
  // the first child of the first part, since the file name alone would not find it.
  for (const Case& c : std::vector<Case>{
           {"teapot", R"({"parts": [{"name": "a", "primitive": "teapot"}]})", "unknown primitive 'teapot'"},
           {"notjson", R"({"parts": [)", "not valid JSON"},
           {"noname", R"({"parts": [{"primitive": "box"}]})", "needs a \"name\""},
           {"nested", R"({"parts": [{"name": "a", "children": [{"name": "b", "primitive": "box", "size": "big"}]}]})", "parts/0/children/0"},
           {"empty", R"({"parts": []})", "non-empty"}}) {
    std::string path = std::string("Models/T/") + c.name;
    write(path, c.text);
    world.log().clear();
    // Two objects use the same broken file. Both must still be created, but only the first use may
    // log an error.
    auto a = world.instantiateJson(std::string(R"({"name": "x", "model": ")") + path + "\"}");
    auto b = world.instantiateJson(std::string(R"({"name": "y", "model": ")") + path + "\"}");
    ASSERT_TRUE(a && b) << c.name;
    EXPECT_EQ(errorsNaming(path), 1u) << c.name << ": one message for the file, however often it is used";
    EXPECT_TRUE(world.log().contains(c.reason)) << c.name;
    GameObject* ph = a->findChild("placeholder");
    ASSERT_TRUE(ph) << c.name;
    EXPECT_TRUE(ph->getComponent<MeshRenderer>()->mesh.valid());
    EXPECT_EQ(colorOf(ph), kMagenta);
  }
  world.log().clear();
  auto m = world.instantiateJson(R"({"name": "z", "model": "Models/T/missing"})");
  EXPECT_EQ(colorOf(m->findChild("placeholder")), kMagenta);
  EXPECT_EQ(errorsNaming("Models/T/missing"), 1u);
}

TEST_F(RenderFiles, RendererWithAMissingMaterialIsMagenta) {
  auto o = world.instantiateJson(R"({"name": "o", "components": [{"type": "MeshRenderer", "mesh": "box", "material": "Materials/T/gone"}]})");
  EXPECT_EQ(colorOf(o.get()), kMagenta);
  // Asking for the colour again must not log the missing file a second time.
  EXPECT_EQ(colorOf(o.get()), kMagenta);
  EXPECT_EQ(errorsNaming("Materials/T/gone"), 1u);
}

TEST_F(RenderFiles, ParticlePresetsSetTheFieldsOrFallBackToMagenta) {
  // With no continuous rate the single burst decides the count, and 20 is below the limit of 50.
  write("Particles/T/spark", R"({"rateOverTime": 0, "bursts": [{"time": 0, "count": 20}], "startColor": "#00FF00",
                                 "duration": 0.5, "loop": false, "maxParticles": 50})");
  write("Particles/T/broken", R"({"rateOverTime": "lots"})");
  auto a = world.instantiateJson(R"({"name": "a", "components": [{"type": "ParticleSystem", "preset": "Particles/T/spark"}]})");
  auto* ps = a->getComponent<ParticleSystem>();
  // Quality scales bursts, so the level is set before the step that emits them; level 2 gives the
  // full 20.
  RenderSettings::current().setQualityLevel(2);
  world.step();
  EXPECT_EQ(ps->particleCount(), 20u);
  EXPECT_EQ(ps->particles()[0].startColor, (Color{0, 1, 0, 1}));
  EXPECT_FALSE(ps->placeholder());

  world.log().clear();
  // The component adds its own burst of 5 to the broken preset, so there are particles whose
  // colour can be read after one step.
  auto b = world.instantiateJson(R"({"name": "b", "components": [{"type": "ParticleSystem", "preset": "Particles/T/broken", "bursts": [{"count": 5}]}]})");
  // A second user of the same preset, there to show that the error is still logged only once.
  auto c = world.instantiateJson(R"({"name": "c", "components": [{"type": "ParticleSystem", "preset": "Particles/T/broken"}]})");
  world.step();
  auto* bp = b->getComponent<ParticleSystem>();
  EXPECT_TRUE(bp->placeholder());
  ASSERT_GT(bp->particleCount(), 0u) << "a broken preset still shows its system";
  EXPECT_EQ(bp->particles()[0].startColor, kMagenta);
  EXPECT_EQ(errorsNaming("Particles/T/broken"), 1u);
  EXPECT_TRUE(world.log().contains("\"rateOverTime\""));
  (void)c;
}
