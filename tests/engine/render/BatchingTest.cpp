// Fewer draws for the same picture: a StaticBatch merges the still pieces below it (and keeps up
// with pieces that move, hide or change material), and the renderer draws the rest as instances
// of shared meshes. The merge is checked on the CPU; the pictures and draw counts in a real GL
// window (skipped where none can be made).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatch.h"
#include "render_fixture.h"
#include "support/gl_window.h"
#include "support/harness.h"
#include "support/program.h"

using namespace fh;

namespace {

// Builds one drawable object from a mesh description in JSON. With a null parent it stands at the
// root, outside any batch. The colour is set as an enabled override on the piece itself, so its
// alpha decides whether the piece counts as opaque or see-through, whatever its parent wears.
MeshRenderer* piece(GameObject* parent, const std::string& name, const std::string& mesh, Vec3 pos, Color color) {
  auto o = GameObject::create(name, parent);
  o->transform().setLocalPosition(pos);
  auto* r = o->addComponent<MeshRenderer>();
  r->mesh = test::primitive(mesh);
  r->color = ColorOverride{true, color};
  return r;
}

// The palette holds the same single colour as the plain colour field, so a mesh tinted from either
// one comes out alike.
std::shared_ptr<Material> material(Color c) {
  auto m = std::make_shared<Material>();
  m->path = "Materials/T/code";
  m->color = c;
  m->palette = {c};
  return m;
}

}  // namespace

// Each test starts with an empty batch on "map", adds pieces and then calls refresh() itself,
// because stepping this headless world draws nothing and so merges nothing. refresh() returns true
// when it rebuilt the merged mesh and false when the mesh still holds.
class StaticBatchMerge : public ::testing::Test {
protected:
  test::TestWorld world;
  GameObject* map = nullptr;
  StaticBatch* batch = nullptr;
  void SetUp() override {
    map = GameObject::create("map").get();
    batch = map->addComponent<StaticBatch>();
  }
  // The colours found among the merged vertices.
  std::set<uint32_t> colours() const {
    // A set folds the repeated colour of a piece's many vertices into one entry, so its size is
    // the number of distinct colours merged, not the number of pieces.
    std::set<uint32_t> out;
    for (const BatchVertex& v : batch->vertices()) out.insert(v.color);
    return out;
  }
};

TEST_F(StaticBatchMerge, StillOpaquePiecesOfItsLayerAreMergedOthersDrawAlone) {
  auto* floor = piece(map, "floor", R"({"primitive": "box", "size": [10, 0.5, 10]})", {0, -0.25f, 0}, {0.5f, 0.5f, 0.5f, 1});
  auto* wall = piece(map, "wall", R"({"primitive": "box", "size": [10, 2, 1]})",
                     {0, 1, 5}, {0.6f, 0.4f, 0.3f, 1});
  auto* glass = piece(map, "glass", R"({"primitive": "box"})", {2, 1, 0}, {0.5f, 0.8f, 1, 0.5f});
  auto* ui = piece(map, "onUiLayer", R"({"primitive": "box"})", {-2, 1, 0}, {1, 1, 1, 1});
  // The batch's own object stays on the default layer, so this one difference keeps an otherwise
  // mergeable opaque box out.
  ui->gameObject().setLayer(5);
  auto* nestedRoot = GameObject::create("room", map).get();
  // An inner batch takes over everything below it. The outer one must not merge those pieces as
  // well, or they would be drawn twice.
  nestedRoot->addComponent<StaticBatch>();
  auto* inner = piece(nestedRoot, "inner", R"({"primitive": "sphere"})", {0, 1, -3}, {1, 0, 0, 1});
  auto* pivot = GameObject::create("pivot", map).get();  // a renderer without a mesh only dresses
  pivot->addComponent<MeshRenderer>();

  EXPECT_TRUE(batch->refresh());
  // Only the floor and the wall count. The glass has alpha 0.5, the UI box is on another layer,
  // the sphere sits under the nested batch and the pivot has no mesh.
  EXPECT_EQ(batch->memberCount(), 2u);
  EXPECT_EQ(floor->staticBatch(), batch);
  EXPECT_EQ(wall->staticBatch(), batch);
  EXPECT_EQ(glass->staticBatch(), nullptr) << "blended pieces need sorting";
  EXPECT_EQ(ui->staticBatch(), nullptr);
  EXPECT_EQ(inner->staticBatch(), nullptr) << "the nested batch owns it";
  // Two boxes: 24 shared corners each, 36 indices each.
  EXPECT_EQ(batch->vertices().size(), 48u);
  EXPECT_EQ(batch->indices().size(), 72u);
  EXPECT_EQ(colours().size(), 2u);
  EXPECT_FALSE(batch->refresh()) << "nothing changed";
}

TEST_F(StaticBatchMerge, TheMergedMeshIsInTheBatchObjectsSpaceSoTheWholeBatchCanMove) {
  map->transform().setLocalPosition({100, 0, 0});
  map->transform().setLocalEulerAngles({0, 90, 0});
  piece(map, "crate", R"({"primitive": "box", "size": [2, 2, 2]})", {3, 1, 0}, {1, 1, 1, 1});
  ASSERT_TRUE(batch->refresh());
  // The bounds start inside out, so the first vertex replaces both of them.
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const BatchVertex& v : batch->vertices()) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  // A box of size 2 centred on (3, 1, 0) spans 2 to 4, 0 to 2 and -1 to 1. The parent stands at x
  // 100 and is turned by 90 degrees, so vertices stored in world space would land far from these
  // corners.
  EXPECT_NEAR((lo - Vec3{2, 0, -1}).length(), 0, 1e-5f);
  EXPECT_NEAR((hi - Vec3{4, 2, 1}).length(), 0, 1e-5f);
  // Moving and turning the batch's object changes no piece relative to it.
  map->transform().setLocalPosition({0, 0, 40});
  map->transform().setLocalEulerAngles({0, 0, 0});
  EXPECT_FALSE(batch->refresh());
  EXPECT_EQ(batch->memberCount(), 1u);
}

TEST_F(StaticBatchMerge, APieceThatMovesLeavesForGoodOthersStay) {
  // This piece never moves. It shows that a neighbour leaving rebuilds the batch without throwing
  // out the rest.
  auto* still = piece(map, "still", R"({"primitive": "box"})", {0, 0, 0}, {1, 1, 1, 1});
  auto* leaf = piece(map, "leaf", R"({"primitive": "box", "size": [3, 2.6, 0.4]})", {0, 1.3f, 5}, {0.5f, 0.3f, 0.2f, 1});
  ASSERT_TRUE(batch->refresh());
  ASSERT_EQ(batch->memberCount(), 2u);
  // Setting the same place again (an animation holding a pose) is no move.
  leaf->transform().setLocalPosition({0, 1.3f, 5});
  // Being set is not enough to count as a move; the place has to differ from the merged one.
  // Otherwise an animation holding a pose would push its piece out of the batch.
  EXPECT_FALSE(batch->refresh());
  leaf->transform().setLocalPosition({3, 1.3f, 5});
  EXPECT_TRUE(batch->refresh());
  EXPECT_EQ(batch->memberCount(), 1u);
  EXPECT_EQ(leaf->staticBatch(), nullptr);
  EXPECT_EQ(still->staticBatch(), batch);
  leaf->transform().setLocalPosition({0, 1.3f, 5});
  // Going back to the old place does not let the piece in again, so there is nothing to rebuild.
  // This keeps a piece that swings to and fro from forcing a merge each time it passes its first
  // position.
  EXPECT_FALSE(batch->refresh());
  EXPECT_EQ(leaf->staticBatch(), nullptr) << "a piece that moved once may move again";
}

TEST_F(StaticBatchMerge, HiddenShownAddedDestroyedAndRedressedPiecesRebuildIt) {
  auto* a = piece(map, "a", R"({"primitive": "box"})", {0, 0, 0}, {1, 0, 0, 1});
  auto* b = piece(map, "b", R"({"primitive": "box"})", {2, 0, 0}, {0, 1, 0, 1});
  ASSERT_TRUE(batch->refresh());
  ASSERT_EQ(batch->memberCount(), 2u);

  // Hiding is not moving: a hidden piece leaves the merged mesh but may rejoin when shown, unlike
  // one that changed its place.
  b->gameObject().setActive(false);
  EXPECT_TRUE(batch->refresh());
  EXPECT_EQ(batch->memberCount(), 1u);
  b->gameObject().setActive(true);
  EXPECT_TRUE(batch->refresh());
  EXPECT_EQ(batch->memberCount(), 2u);

  piece(map, "c", R"({"primitive": "box"})", {4, 0, 0}, {0, 0, 1, 1});
  EXPECT_TRUE(batch->refresh());
  EXPECT_EQ(batch->memberCount(), 3u);

  GameObject::destroy(&a->gameObject());
  // destroy() only marks the object, so without this step the piece would still be there when
  // refresh() looks.
  world.step();  // torn down at the end of the frame (headless: nothing is drawn)
  EXPECT_TRUE(batch->refresh());
  EXPECT_EQ(batch->memberCount(), 2u);

  // Re-dressing the batch's object re-colours the pieces that inherit from it.
  auto* dresser = map->addComponent<MeshRenderer>();
  // An empty override removes each piece's own colour. Until then the pieces would keep their
  // green and blue, and the material set on the parent would not show.
  for (auto* child : {map->findChild("b"), map->findChild("c")}) child->getComponent<MeshRenderer>()->color = ColorOverride{};
  dresser->setMaterial(material({1, 1, 0, 1}));
  EXPECT_TRUE(batch->refresh());
  // Packed colours hold alpha in the top byte, then blue, green and red in the lowest. Yellow (1,
  // 1, 0, 1) therefore gives FF, 00, FF, FF, and cyan below gives FF, FF, FF, 00.
  EXPECT_EQ(colours(), (std::set<uint32_t>{0xFF00FFFFu})) << "both boxes yellow";
  dresser->setMaterial(material({0, 1, 1, 1}));
  EXPECT_TRUE(batch->refresh());
  EXPECT_EQ(colours(), (std::set<uint32_t>{0xFFFFFF00u})) << "both boxes cyan";

  // Switched off, the batch lets its pieces draw alone.
  batch->setEnabled(false);
  // No refresh() comes before this check: switching the batch off must release its pieces at once,
  // or they would be drawn by nobody.
  for (auto* child : {map->findChild("b"), map->findChild("c")}) EXPECT_EQ(child->getComponent<MeshRenderer>()->staticBatch(), nullptr);
}

TEST_F(StaticBatchMerge, ALongBatchIsCutIntoBandsTheCameraCanLeaveOut) {
  // Ten slabs, 3 deep and 3.5 apart, have their centres at z 0 to 31.5. Cut every 8 units, that
  // makes at least four bands.
  for (int i = 0; i < 10; ++i)
    piece(map, "slab" + std::to_string(i), R"({"primitive": "box", "size": [19, 0.6, 3]})", {0, 0, static_cast<float>(i) * 3.5f},
          {1, 1, 1, 1});
  ASSERT_TRUE(batch->refresh());
  const auto& bands = batch->bands();
  ASSERT_GE(bands.size(), 4u);  // 31.5 units of slab centres in bands of 8
  uint32_t next = 0;
  int pieces = 0;
  for (const auto& b : bands) {
    EXPECT_EQ(b.firstIndex, next) << "bands follow each other in the index list";
    next += b.indexCount;
    pieces += b.pieces;
    // Centres within one band lie at most 8 apart and each slab is 3 deep, so a band is at most 11
    // long. The limit is half the diagonal of a 19 by 0.6 by 11 box, plus a little for rounding.
    EXPECT_LE(b.boundsRadius, 0.5f * std::sqrt(19.0f * 19.0f + 0.6f * 0.6f + 11.0f * 11.0f) + 1e-3f);
  }
  EXPECT_EQ(next, batch->indices().size());
  // Each slab belongs to exactly one band; one counted in two would raise this sum above ten.
  EXPECT_EQ(pieces, 10);
}

// In a real window: one scene drawn merged and drawn piece by piece.
class RenderedBatching : public ::testing::Test {
protected:
  test::TestWorld world;
  test::TempDir dir;
  // Has to succeed before anything is drawn. On failure `why` holds the reason, which the calling
  // test prints as it stops.
  bool open(std::string& why) { return test::openGlWindow(world.engine(), 320, 480, why); }
  // Stands 12 up and 12 back and looks down at 45 degrees, so the middle of the view meets the
  // ground at the origin.
  GameObject* camera() {
    auto cam = GameObject::create("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setLocalPosition({0, 12, -12});
    cam->transform().setLocalEulerAngles({45, 0, 0});
    auto* c = cam->addComponent<Camera>();
    c->backgroundColor = {0.2f, 0.25f, 0.3f, 1};
    return cam.get();
  }
  // Steps the world first so that changes made by the test are in the picture. Callers read the
  // file and lastFrameStats() right after this returns. The check is an EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  std::string shot(const std::string& name) {
    std::string file = (dir.path() / (name + ".png")).string();
    world.step();
    EXPECT_TRUE(Renderer::current().requestScreenshot(file));
    return file;
  }
};

TEST_F(RenderedBatching, MergedAndSeparateDrawingGiveTheSamePicture) {
  std::string why;
  ASSERT_TRUE(open(why)) << "no OpenGL context can be made here: " << why;
  camera();
  auto* map = GameObject::create("map").get();
  auto* batch = map->addComponent<StaticBatch>();
  int n = 0;
  for (int z = 0; z < 6; ++z)
    for (int x = -3; x <= 3; ++x) {
      // The remainder is negative for a negative sum: x -3 with z 0 gives 0, a box, while -2 and
      // -1 match neither test and fall through to the sphere.
      const char* mesh = (x + z) % 3 == 0   ? R"({"primitive": "box", "size": [0.8, 0.5, 0.8]})"
                         : (x + z) % 3 == 1 ? R"({"primitive": "cylinder", "radius": 0.35, "height": 1.2})"
                                            : R"({"primitive": "sphere", "radius": 0.4})";
      auto* r = piece(map, "p" + std::to_string(n++), mesh, {static_cast<float>(x) * 1.3f, 0.5f, static_cast<float>(z) * 1.3f},
                      {0.3f + 0.1f * static_cast<float>(z), 0.8f - 0.1f * static_cast<float>(z), 0.2f + 0.1f * static_cast<float>(x + 3), 1});
      // n has already been raised by the line above, so the turns start at 17 degrees. Varied
      // turns, tilts and uneven scales make a wrongly transformed piece show up in the comparison.
      r->transform().setLocalEulerAngles({0, static_cast<float>(n) * 17.0f, static_cast<float>(x) * 5.0f});
      r->transform().setLocalScale({1, 1 + 0.1f * static_cast<float>(z), 1});
    }
  piece(map, "ground", R"({"primitive": "box", "size": [12, 0.2, 10]})", {0, -0.1f, 3}, {0.4f, 0.6f, 0.3f, 1});

  test::Picture merged(shot("merged"));
  // Copied by value, since drawing the second picture replaces the renderer's last-frame figures.
  const RenderStats merging = Renderer::current().lastFrameStats();
  batch->setEnabled(false);
  test::Picture separate(shot("separate"));
  const RenderStats separately = Renderer::current().lastFrameStats();
  ASSERT_TRUE(merged.ok() && separate.ok());

  // 42 pieces from the grid plus the ground.
  EXPECT_EQ(merging.batched, n + 1);
  EXPECT_LE(merging.drawCalls, 2) << "the merged mesh, in at most two stretches";
  EXPECT_EQ(separately.batched, 0);
  EXPECT_EQ(separately.drawCalls, 3) << "one instanced draw per mesh: boxes, cylinders, spheres";
  // Merging may save draws but must neither drop nor add geometry.
  EXPECT_EQ(merging.triangles, separately.triangles);
  int differ = 0, worst = 0;
  for (int y = 0; y < merged.height(); ++y)
    for (int x = 0; x < merged.width(); ++x) {
      test::Rgb a = merged.at(x, y), b = separate.at(x, y);
      // The largest difference in any one channel. Small ones are allowed because the two paths
      // transform vertices in a different order and round differently.
      int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      worst = std::max(worst, d);
      if (d > 3) ++differ;
    }
  EXPECT_LE(differ, 10) << "pixels that differ by more than rounding (worst " << worst << ")";
}

TEST_F(RenderedBatching, ManySizesOfOneMeshAreOneDrawEachWithItsOwnColourAndPlace) {
  std::string why;
  ASSERT_TRUE(open(why)) << "no OpenGL context can be made here: " << why;
  GameObject* cam = camera();
  const Color palette[3] = {{0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.9f, 0.1f, 1}, {0.1f, 0.1f, 0.9f, 1}};
  std::vector<Vec3> centres;
  for (int i = 0; i < 30; ++i) {
    // Sizes run from 0.4 to 0.98, below the 1.5 between centres, so no boxes touch. Each mesh
    // description differs, yet all must share one draw.
    float s = 0.4f + 0.02f * static_cast<float>(i);
    char mesh[96];
    std::snprintf(mesh, sizeof mesh, R"({"primitive": "box", "size": [%g, %g, %g]})", s, s, s);
    Vec3 at{static_cast<float>(i % 6) * 1.5f - 3.75f, s / 2, static_cast<float>(i / 6) * 1.5f};
    piece(nullptr, "box" + std::to_string(i), mesh, at, palette[i % 3]);
    centres.push_back(at + Vec3{0, s / 2, 0});  // the top face, which the camera sees
  }
  test::Picture pic(shot("boxes"));
  ASSERT_TRUE(pic.ok());
  EXPECT_EQ(Renderer::current().lastFrameStats().drawCalls, 1);
  EXPECT_EQ(Renderer::current().lastFrameStats().meshes, 30);
  auto* c = cam->getComponent<Camera>();
  for (size_t i = 0; i < centres.size(); ++i) {
    Vec3 sp = c->worldToScreenPoint(centres[i]);
    // Screen points count y from the bottom while picture rows count from the top, hence the flip:
    // y 0 is the last row.
    test::Rgb px = pic.at(static_cast<int>(sp.x), pic.height() - 1 - static_cast<int>(sp.y));
    int channel[3] = {px.r, px.g, px.b};
    int want = static_cast<int>(i % 3);
    for (int k = 0; k < 3; ++k) {
      if (k == want) continue;
      EXPECT_GT(channel[want], channel[k] + 40) << "box " << i << " is not drawn in its own colour";
    }
  }

  // A tiny round shape far off draws with fewer facets than the same shape near.
  std::vector<MeshRenderer*> boxes = MeshRenderer::all();
  // The loop runs over a copy of the renderer list, so switching objects off cannot disturb it.
  for (auto* r : boxes) r->gameObject().setActive(false);
  auto* eye = piece(nullptr, "eye", R"({"primitive": "sphere", "radius": 0.05, "segments": 12, "rings": 8})", {0, 0, 4}, {1, 1, 1, 1});
  shot("far");
  int far = Renderer::current().lastFrameStats().triangles;
  // The radius grows from 0.05 to 2 with mesh and place unchanged, so only the size on screen can
  // explain a different triangle count.
  eye->transform().setLocalScale(40);
  shot("near");
  EXPECT_LT(far, Renderer::current().lastFrameStats().triangles);
}

TEST_F(RenderedBatching, BlendedMeshesAndBlobShadowsLetWhatIsBehindShowThrough) {
  std::string why;
  ASSERT_TRUE(open(why)) << "no OpenGL context can be made here: " << why;
  GameObject* cam = camera();
  auto* map = GameObject::create("map").get();
  map->addComponent<StaticBatch>();
  piece(map, "ground", R"({"primitive": "box", "size": [12, 0.2, 12]})", {0, -0.1f, 2}, {0.9f, 0.9f, 0.9f, 1});
  // Half-see-through red over the ground on the left, a dark blob on the ground on the right.
  piece(nullptr, "glass", R"({"primitive": "box", "size": [2, 0.2, 2]})", {-2.5f, 0.3f, 2}, {1, 0, 0, 0.5f});
  auto shadow = GameObject::create("feet");
  shadow->transform().setLocalPosition({2.5f, 0, 2});
  shadow->addComponent<BlobShadow>()->radius = 1.2f;

  test::Picture pic(shot("blend"));
  ASSERT_TRUE(pic.ok());
  auto* c = cam->getComponent<Camera>();
  auto at = [&](Vec3 w) {
    Vec3 s = c->worldToScreenPoint(w);
    return pic.at(static_cast<int>(s.x), pic.height() - 1 - static_cast<int>(s.y));
  };
  // The samples lie on the top faces: the glass is centred at 0.3 and 0.2 thick, so its top is at
  // 0.4. The plain ground point at x 0 is clear of both the glass and the blob.
  test::Rgb ground = at({0, 0, 2}), glass = at({-2.5f, 0.4f, 2}), blob = at({2.5f, 0.02f, 2});
  EXPECT_GT(glass.r, glass.g + 60) << "red over the ground";
  // The glass itself has no green, so any green here comes from the ground behind it.
  EXPECT_GT(glass.g, 60) << "the grey ground shows through";
  EXPECT_LT(blob.r + blob.g + blob.b, ground.r + ground.g + ground.b - 60) << "the blob darkens the ground";
  EXPECT_GT(blob.r + blob.g + blob.b, 60) << "a soft shadow, not a black hole";
}

TEST_F(RenderedBatching, SeeThroughMeshesApartOnScreenShareDrawsOverlappingOnesKeepTheirOrder) {
  std::string why;
  ASSERT_TRUE(open(why)) << "no OpenGL context can be made here: " << why;
  GameObject* cam = camera();
  piece(nullptr, "ground", R"({"primitive": "box", "size": [14, 0.2, 14]})", {0, -0.1f, 3}, {0.9f, 0.9f, 0.9f, 1});
  // Boxes and spheres, far to near, alternating, far apart across the screen: one draw each kind.
  for (int i = 0; i < 6; ++i) {
    bool box = i % 2 == 0;
    // Sorted strictly from far to near, the kinds alternate and would need six draws. Sharing is
    // allowed only because no two of these shapes cover the same part of the screen.
    piece(nullptr, "glass" + std::to_string(i), box ? R"({"primitive": "box", "size": [0.6, 0.6, 0.6]})" : R"({"primitive": "sphere", "radius": 0.3})",
          {static_cast<float>(i % 3) * 3 - 3, 0.4f, 6 - static_cast<float>(i)}, {0.2f, 0.9f, 0.2f, 0.5f});
  }
  shot("apart");
  const int apart = Renderer::current().lastFrameStats().drawCalls;
  EXPECT_EQ(apart, 1 + 2) << "the ground, then one draw for the boxes and one for the spheres";

  // A red box, a green sphere in front of it and a blue box in front of both: the blue box may not
  // join the red one's draw, since the sphere between them covers the same place.
  for (int i = 0; i < 6; ++i) GameObject::find("glass" + std::to_string(i))->setActive(false);
  // (All three on the camera's line of sight through (0, 2, 3).)
  piece(nullptr, "red", R"({"primitive": "box", "size": [1.6, 1.6, 0.2]})", {0, 2 - 2.0f / 3, 5}, {1, 0, 0, 0.6f});
  piece(nullptr, "green", R"({"primitive": "sphere", "radius": 0.5})", {0, 2 - 1.0f / 3, 4}, {0, 1, 0, 0.6f});
  // The sight line drops 2/3 per unit of z, so it passes the sphere's depth at about y 1.33 and
  // the red box's at about 0.67. Both shapes reach that far, so the pixel sampled below looks
  // through all three.
  piece(nullptr, "blue", R"({"primitive": "box", "size": [1.0, 1.0, 0.2]})", {0, 2, 3}, {0, 0, 1, 0.6f});
  test::Picture pic(shot("overlap"));
  ASSERT_TRUE(pic.ok());
  EXPECT_EQ(Renderer::current().lastFrameStats().drawCalls, 1 + 3);
  Vec3 s = cam->getComponent<Camera>()->worldToScreenPoint({0, 2, 3});
  test::Rgb px = pic.at(static_cast<int>(s.x), pic.height() - 1 - static_cast<int>(s.y));
  // With alpha 0.6 each, and leaving out light and ground, blue keeps 0.6, green 0.6 × 0.4 = 0.24
  // and red 0.6 × 0.4 × 0.4, about 0.1 or 24 of 255. Drawing the blue box together with the red
  // one would put green on top.
  EXPECT_GT(px.b, px.g + 30) << "blue over green over red, in that order";
  EXPECT_GT(px.g, px.r) << "green over red";
  EXPECT_GT(px.r, 15) << "the red box shows through";
}
