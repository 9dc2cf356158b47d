#pragma once
// The forward renderer: a service stepped in the render phase of the frame. It draws every active
// camera in depth order (opaque meshes, blob shadows, blended meshes back to front, particles),
// then the overlays (the UI) at full window resolution, then takes the screenshots asked for in
// this frame. Without a GL context (headless) it draws nothing.
//
// Draw calls are few: every primitive mesh lives in one vertex buffer, renderers of the same mesh
// are drawn together as instances (boxes of every size share one mesh), each StaticBatch is one
// merged mesh, and all particles and blob shadows of a frame go up in one buffer.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/Mesh.h"

namespace fh {

class Camera;
struct Material;

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int particles = 0;
  int culled = 0;   // meshes outside the camera's view, not drawn
  int meshes = 0;   // renderers drawn, merged ones included
  int batched = 0;  // of those, drawn as part of a StaticBatch's merged mesh
};

class Renderer : public System {
public:
  explicit Renderer(Engine& engine);
  ~Renderer() override;
  static Renderer& current() { return Engine::current().service<Renderer>(); }

  // Makes the GL objects for the current context; false with a message when something is missing.
  bool initGl(std::string& error);
  bool ready() const { return ready_; }

  // Overlays draw after the 3D pass into the window at full resolution, lowest order first, with
  // depth test off and blending on (the UI registers one). Returns an id for removeOverlay. The
  // name goes into the log when the overlay throws.
  using Overlay = std::function<void()>;
  int addOverlay(Overlay overlay, int order = 0, std::string name = "overlay");
  void removeOverlay(int id);
  // Calls every overlay in order (the frame's render sets the GL state first); one that throws
  // is logged with its name and the others still draw.
  void runOverlays();

  // Writes a PNG of this frame as it will be shown (overlays included), once it has been drawn;
  // false (logged) when there is no window to read.
  bool requestScreenshot(const std::string& file);

  const RenderStats& lastFrameStats() const { return stats_; }
  // A primitive's mesh in the shared buffers (cached by its parameters; the reference holds until
  // the next new mesh); no indices when invalid. Sized primitives are drawn with their unit mesh
  // (unitPrimitive) and a scale.
  struct GpuMesh {
    int firstIndex = 0;  // into the shared index buffer
    int indexCount = 0;  // three a triangle
    Vec3 boundsCentre;      // bounding sphere in the mesh's own space, for frustum culling
    float boundsRadius = 0;
  };
  const GpuMesh& gpuMesh(const PrimitiveSpec& spec);
  size_t cachedMeshCount() const { return meshes_.size(); }

  void step(Engine& engine, float dt) override;

private:
  struct Target;
  struct Programs;
  struct Frame;
  struct GpuBatch;
  Engine& engine_;
  bool ready_ = false;
  unsigned serial_ = 0;  // tells renderers' cached mesh indices of this renderer from older ones
  std::vector<GpuMesh> meshes_;
  std::unordered_map<PrimitiveSpec, int, PrimitiveSpecHash> meshIndex_;
  std::vector<MeshVertex> meshVertices_;  // every mesh, as in the shared buffers
  std::vector<uint32_t> meshIndices_;
  size_t meshVerticesUploaded_ = 0, meshIndicesUploaded_ = 0, meshVertexCapacity_ = 0, meshIndexCapacity_ = 0;
  unsigned meshVao_ = 0, meshVbo_ = 0, meshEbo_ = 0, meshInstanceVbo_ = 0;
  std::unordered_map<unsigned, GpuBatch> batches_;  // by StaticBatch::serial()
  std::unique_ptr<Frame> frame_;
  std::unique_ptr<Programs> programs_;
  std::unique_ptr<Target> target_;
  struct OverlayEntry {
    int id, order;
    Overlay fn;
    std::string name;
  };
  std::vector<OverlayEntry> overlays_;
  int nextOverlay_ = 1;
  long drawnFrame_ = -1;
  std::vector<std::string> screenshots_;
  RenderStats stats_;
  unsigned quadVao_ = 0, quadVbo_ = 0, instanceVbo_ = 0;

  void render();
  int meshIndex(const PrimitiveSpec& spec);
  void uploadMeshes();
  void refreshBatches();
  void drawCamera(Camera& cam, int width, int height);
  void blendedRuns(Frame& frame);
  void drawSprites(Camera& cam, const Mat4& viewProj);
  bool writeScreenshot(const std::string& file, int width, int height);
  void releaseGl();
};

// Saves a PNG of the current frame at the end of its drawing (the screenshot key calls this).
bool captureScreenshot(const std::string& file);

}  // namespace fh
