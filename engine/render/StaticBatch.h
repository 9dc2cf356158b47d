#pragma once
// Static batching: the meshes below a StaticBatch's object that stay where they are (a level's
// floor, walls and props) are merged into one mesh in that object's space and drawn with one
// draw call a frame. The merge is made when the renderer first draws the batch, and again after a
// change:
// - a piece that moves relative to the batch's object (an animated door leaf) leaves the batch
//   for good and is drawn on its own from then on;
// - a piece shown, hidden, destroyed, added or re-dressed (setMaterial) has the batch rebuilt;
// - moving the batch's object moves the merged mesh with it.
// Blended pieces (transparent materials or colours), pieces on another layer than the batch's
// object and pieces below a nested StaticBatch are not merged here. Headless nothing is merged.
#include <cstdint>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/render/Mesh.h"

namespace fh {

class MeshRenderer;

// A vertex of a merged mesh: the look of its piece travels with it.
struct BatchVertex {
  Vec3 position;      // in the batch object's space
  Vec3 normal;
  uint32_t color;     // RGBA8 (R in the lowest byte), alpha 255
  uint32_t emission;  // RGB8 emission; A: 255 unlit, 0 lit
  Vec3 rim;           // rim colour times strength
};

class StaticBatch : public Component {
  FH_COMPONENT(StaticBatch, Component)
public:
  // A stretch of the merged mesh: the pieces whose centres lie in one band across the batch's
  // longest side, so that the renderer can leave out what the camera does not see.
  struct Band {
    uint32_t firstIndex = 0, indexCount = 0;
    Vec3 boundsCentre;  // bounding sphere in the batch object's space
    float boundsRadius = 0;
    int pieces = 0;
  };
  static constexpr float kBandLength = 8;  // world units along the longest side

  // Brings the merged mesh up to date with its pieces; true when the mesh changed.
  bool refresh();
  const std::vector<BatchVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }  // triangles, shared corners
  const std::vector<Band>& bands() const { return bands_; }           // in index order
  size_t memberCount() const { return members_.size(); }
  // Unique for the life of the program (the renderer keys its GPU copy by it).
  unsigned serial() const { return serial_; }

  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

  static const std::vector<StaticBatch*>& all();  // enabled batches of live objects
  static void reflect(Reflect<StaticBatch>& r);

  // Told by MeshRenderer.
  static void rendererEnabled(MeshRenderer& r);
  static void rendererDestroyed(MeshRenderer& r);
  static void materialChanged(MeshRenderer& r);
  void memberLeft(MeshRenderer& r);

private:
  struct Member {
    MeshRenderer* renderer;
    unsigned version;  // its transform's version when merged
    Mat4 local;        // its matrix relative to the batch's object when merged
    int layer;
  };
  std::vector<Member> members_;
  std::vector<const MeshRenderer*> moved_;  // left for good
  struct Piece {
    std::vector<BatchVertex> triangles;
    Vec3 centre;
  };
  std::vector<Piece> pieces_;  // while rebuilding
  std::vector<BatchVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Band> bands_;
  bool dirty_ = true;
  unsigned serial_ = 0;

  void rebuild();
  void release();
  void collect(GameObject& obj, const Mat4& local, bool isRoot);
  void merge(MeshRenderer& r, const Mat4& local);
  Mat4 localMatrixOf(const GameObject& obj) const;
};

}  // namespace fh
