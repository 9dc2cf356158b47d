#pragma once
// The forward renderer: a service stepped in the render phase of the frame. It draws every active
// camera in depth order (opaque meshes, blob shadows, blended meshes back to front, particles),
// then the overlays (the UI) at full window resolution, then takes the screenshots asked for in
// this frame. Without a GL context (headless) it draws nothing.
#include <functional>
#include <map>
#include <memory>
#include <string>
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
  int culled = 0;  // meshes outside the camera's view, not drawn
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
  // The GPU copy of a primitive's mesh (cached by PrimitiveSpec::key()); 0 VAO when invalid.
  struct GpuMesh {
    unsigned vao = 0, vbo = 0;
    int vertexCount = 0;
    Vec3 boundsCentre;      // bounding sphere in the mesh's own space, for frustum culling
    float boundsRadius = 0;
  };
  const GpuMesh& gpuMesh(const PrimitiveSpec& spec);
  size_t cachedMeshCount() const { return meshes_.size(); }

  void step(Engine& engine, float dt) override;

private:
  struct Target;
  struct Programs;
  Engine& engine_;
  bool ready_ = false;
  std::map<std::string, GpuMesh> meshes_;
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
  void drawCamera(Camera& cam, int width, int height);
  bool writeScreenshot(const std::string& file, int width, int height);
  void releaseGl();
};

// Saves a PNG of the current frame at the end of its drawing (the screenshot key calls this).
bool captureScreenshot(const std::string& file);

}  // namespace fh
