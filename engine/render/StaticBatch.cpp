/*
 * Gathers the opaque meshes below an object into one vertex and index list, cut into bands that
 * each carry a bounding sphere. Enabled batches sit in a registry, through which the static
 * notifications find the batches a renderer concerns; enabling and material changes only mark a
 * batch dirty, and the work waits for refresh. There each member is compared with the state
 * recorded when it was merged, and on a difference rebuild lets the members go, walks the
 * hierarchy with collect, turns renderers into pieces with merge and sorts the pieces into bands.
 * Renderer and batch point at each other, so both ends must change together.
 */
#include "engine/render/StaticBatch.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace fh {

namespace {

std::vector<StaticBatch*>& staticBatchRegistry() {
  static std::vector<StaticBatch*> r;
  return r;
}

// Starts at 1 because a serial of 0 means that none has been given yet.
unsigned g_nextSerial = 1;

// Clamps each channel to 0..1 and rounds to the nearest byte: (1, 0.5, 0, 1) gives 255, 128, 0,
// 255, packed as 0xFF0080FF.
uint32_t packRgba8(float r, float g, float b, float a) {
  auto ch = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return ch(r) | (ch(g) << 8) | (ch(b) << 16) | (ch(a) << 24);
}

bool sameMatrix(const Mat4& a, const Mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (std::fabs(a.m[c][r] - b.m[c][r]) > 1e-5f) return false;
  return true;
}

// The nearest enabled batch whose object is `obj` or one of its ancestors.
StaticBatch* batchAbove(const GameObject& obj) {
  StaticBatch* best = nullptr;
  int bestDepth = -1;
  for (StaticBatch* b : staticBatchRegistry()) {
    int depth = 0;
    for (const GameObject* o = &obj; o; o = o->parent(), ++depth)
      if (o == &b->gameObject()) {
        // Depth counts the steps up from obj, so a batch on obj itself has depth 0 and beats one
        // on its parent.
        if (bestDepth < 0 || depth < bestDepth) best = b, bestDepth = depth;
        break;
      }
  }
  return best;
}

}  // namespace

FH_REGISTER_COMPONENT(StaticBatch)

void StaticBatch::reflect(Reflect<StaticBatch>& r) {
  r.readable("memberCount", [](const StaticBatch& b) { return static_cast<int>(b.members_.size()); });
}

const std::vector<StaticBatch*>& StaticBatch::all() { return staticBatchRegistry(); }

void StaticBatch::onEnabled() {
  // A batch that is switched off and on again keeps its first serial.
  if (!serial_) serial_ = g_nextSerial++;
  staticBatchRegistry().push_back(this);
  dirty_ = true;
}

void StaticBatch::onDisabled() {
  auto& r = staticBatchRegistry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  release();
  vertices_.clear();
  dirty_ = true;
}

void StaticBatch::onDestroyed() {
  onDisabled();
  moved_.clear();
}

// Clears the back pointers before the list, since the list is the only way from here to the
// renderers. Each listed renderer must still be alive, which is why memberLeft takes one out at
// once.
void StaticBatch::release() {
  for (Member& m : members_) m.renderer->batch_ = nullptr;
  members_.clear();
}

void StaticBatch::rendererEnabled(MeshRenderer& r) {
  if (staticBatchRegistry().empty()) return;
  if (StaticBatch* b = batchAbove(r.gameObject())) b->dirty_ = true;
}

// moved_ holds bare addresses. An entry left behind would keep a later renderer that happens to
// get the same address out of these batches.
void StaticBatch::rendererDestroyed(MeshRenderer& r) {
  for (StaticBatch* b : staticBatchRegistry()) b->moved_.erase(std::remove(b->moved_.begin(), b->moved_.end(), &r), b->moved_.end());
}

void StaticBatch::materialChanged(MeshRenderer& r) {
  // A renderer dresses the parts below it that name no material: any batch above or below it may
  // hold pieces whose colour changed.
  for (StaticBatch* b : staticBatchRegistry())
    if (r.gameObject().isDescendantOf(&b->gameObject()) || &r.gameObject() == &b->gameObject() ||
        b->gameObject().isDescendantOf(&r.gameObject()))
      b->dirty_ = true;
}

void StaticBatch::memberLeft(MeshRenderer& r) {
  members_.erase(std::remove_if(members_.begin(), members_.end(), [&](const Member& m) { return m.renderer == &r; }),
                 members_.end());
  r.batch_ = nullptr;
  dirty_ = true;
}

// Multiplies local matrices from obj upwards and stops below the batch's object, whose own
// transform stays out. For the batch's object itself the result is the starting matrix.
Mat4 StaticBatch::localMatrixOf(const GameObject& obj) const {
  Mat4 m;
  for (const GameObject* o = &obj; o && o != &gameObject(); o = o->parent()) m = o->transform().localMatrix() * m;
  return m;
}

bool StaticBatch::refresh() {
  if (!dirty_) {
    for (Member& m : members_) {
      const Transform& t = m.renderer->transform();
      unsigned v = t.version();
      if (v != m.version) {
        // Moving the whole batch changes every piece's version but none of their local matrices.
        if (sameMatrix(localMatrixOf(m.renderer->gameObject()), m.local)) m.version = v;
        else moved_.push_back(m.renderer), dirty_ = true;
      }
      // A layer change asks for a rebuild but does not enter moved_, so the piece can be merged
      // again if the layers match later.
      if (m.renderer->gameObject().layer() != m.layer) dirty_ = true;
    }
  }
  if (!dirty_) return false;
  rebuild();
  return true;
}

void StaticBatch::rebuild() {
  // Must come before collect: merge skips renderers that already belong to a batch, and that would
  // include the old members.
  release();
  vertices_.clear();
  indices_.clear();
  bands_.clear();
  pieces_.clear();
  dirty_ = false;
  collect(gameObject(), Mat4{}, true);
  if (pieces_.empty()) return;

  // Bands across the longer horizontal side of the pieces' centres.
  Vec3 lo = pieces_[0].centre, hi = lo;
  for (const Piece& p : pieces_) {
    lo = {std::min(lo.x, p.centre.x), std::min(lo.y, p.centre.y), std::min(lo.z, p.centre.z)};
    hi = {std::max(hi.x, p.centre.x), std::max(hi.y, p.centre.y), std::max(hi.z, p.centre.z)};
  }
  const bool alongZ = hi.z - lo.z >= hi.x - lo.x;
  const float start = alongZ ? lo.z : lo.x;
  const float span = alongZ ? hi.z - lo.z : hi.x - lo.x;
  // Centres from z = 0 to z = 20 give 20 / 8 = 2.5, so 3 bands. A single piece has span 0 and
  // still gets one band.
  const int count = std::max(1, static_cast<int>(std::ceil(span / kBandLength)));
  auto bandOf = [&](const Piece& p) {
    float at = (alongZ ? p.centre.z : p.centre.x) - start;
    // The clamp matters when the span is a multiple of the band length: with span 16 there are 2
    // bands, and the piece at 16 would land in band 2, so it goes to band 1.
    return std::clamp(static_cast<int>(at / kBandLength), 0, count - 1);
  };
  std::vector<BatchVertex> triangles;
  for (int band = 0; band < count; ++band) {
    triangles.clear();
    Band b;
    for (const Piece& p : pieces_)
      if (bandOf(p) == band) {
        triangles.insert(triangles.end(), p.triangles.begin(), p.triangles.end());
        ++b.pieces;
      }
    // Pieces may leave gaps along the side; a band without any is dropped, so a position in bands_
    // is not a band number.
    if (triangles.empty()) continue;
    Vec3 blo = triangles[0].position, bhi = blo;
    for (const BatchVertex& v : triangles) {
      blo = {std::min(blo.x, v.position.x), std::min(blo.y, v.position.y), std::min(blo.z, v.position.z)};
      bhi = {std::max(bhi.x, v.position.x), std::max(bhi.y, v.position.y), std::max(bhi.z, v.position.z)};
    }
    b.boundsCentre = (blo + bhi) * 0.5f;
    b.boundsRadius = (bhi - blo).length() * 0.5f;
    b.firstIndex = static_cast<uint32_t>(indices_.size());
    appendIndexed(triangles, vertices_, indices_, static_cast<uint32_t>(vertices_.size()));
    b.indexCount = static_cast<uint32_t>(indices_.size()) - b.firstIndex;
    bands_.push_back(b);
  }
  pieces_.clear();
}

void StaticBatch::collect(GameObject& obj, const Mat4& local, bool isRoot) {
  if (!obj.activeInHierarchy() || obj.isDestroying()) return;
  // The root is exempt, as it carries this very batch and the walk would end at once. A nested
  // batch that is disabled does not stop the walk, and its pieces are merged here.
  if (!isRoot)
    if (auto* nested = obj.getComponent<StaticBatch>(); nested && nested->isActiveAndEnabled()) return;
  // Another layer leaves out only this object's own renderers; its children are still visited and
  // judged by their own layer.
  if (obj.layer() == gameObject().layer())
    for (auto& c : obj.components())
      if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->isActiveAndEnabled()) merge(*r, local);
  for (auto& child : obj.children()) collect(*child, local * child->transform().localMatrix(), false);
}

void StaticBatch::merge(MeshRenderer& r, const Mat4& local) {
  if (!r.mesh.valid() || r.staticBatch()) return;
  if (std::find(moved_.begin(), moved_.end(), &r) != moved_.end()) return;
  const Material& mat = r.resolveMaterial();
  Color c = r.effectiveColor(mat);
  if (mat.blended() || c.a < 0.999f) return;  // drawn sorted, on its own
  MeshData data = buildPrimitive(r.mesh);
  if (data.vertices.empty()) return;
  r.batch_ = this;
  // Records what refresh compares against. It happens only once there is geometry, so a renderer
  // turned away above keeps drawing by itself.
  members_.push_back({&r, r.transform().version(), local, r.gameObject().layer()});

  // Normals go through the inverse transpose, so stretched pieces keep their faces' directions.
  Mat4 inv = local.inverse();
  auto normalOf = [&](Vec3 n) {
    Vec3 o{inv.m[0][0] * n.x + inv.m[0][1] * n.y + inv.m[0][2] * n.z, inv.m[1][0] * n.x + inv.m[1][1] * n.y + inv.m[1][2] * n.z,
           inv.m[2][0] * n.x + inv.m[2][1] * n.y + inv.m[2][2] * n.z};
    return o.normalized();
  };
  uint32_t colour = packRgba8(c.r, c.g, c.b, 1);
  uint32_t emission = packRgba8(mat.emission.r, mat.emission.g, mat.emission.b, mat.unlit ? 1.0f : 0.0f);
  Vec3 rim = Vec3{mat.rimColor.r, mat.rimColor.g, mat.rimColor.b} * mat.rim;
  Piece piece;
  // The box centre, not the object's origin, decides the band, so a mesh modelled away from its
  // origin is filed where it is seen.
  piece.centre = local.transformPoint((data.boundsMin + data.boundsMax) * 0.5f);
  piece.triangles.reserve(data.vertices.size());
  for (const MeshVertex& v : data.vertices)
    piece.triangles.push_back({local.transformPoint(v.position), normalOf(v.normal), colour, emission, rim});
  pieces_.push_back(std::move(piece));
}

}  // namespace fh
