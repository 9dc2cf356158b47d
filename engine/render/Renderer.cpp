/*
 * Draws the scene with OpenGL once per engine step, through instanced draws of shared buffers. A
 * frame goes through the static batches' refresh, the choice of the window or an off-screen
 * target, one pass per camera, a copy scaled to the window, the overlays and then queued
 * screenshots. Each camera pass gathers its lists into the shared Frame, uploads them and draws
 * batches, opaque meshes, blob shadows, blended meshes and particles in that order. Meshes are
 * built on first use into one growing vertex and index list and are addressed by index. Drawing
 * needs initGl to have succeeded, and the GL objects must be released while the context still
 * exists.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/Shaders.h"
#include "engine/render/StaticBatch.h"

namespace fh {

// A GLSL #version line has to come before everything else in the source, so compile() passes this
// text as the first string and the shader bodies carry no version of their own. ES has no default
// float precision in fragment shaders, hence the precision lines there.
const char* shaders::shaderHeader() {
  if (!epoxy_is_desktop_gl()) return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
  return "#version 330 core\n";
}

namespace {

// Returns 0 on failure, with the stage and the driver's log in `error` and the shader object
// already deleted. The log is cut to fit the 2048-byte buffer.
GLuint compile(GLenum type, const char* body, std::string& error) {
  GLuint s = glCreateShader(type);
  const char* parts[2] = {shaders::shaderHeader(), body};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// Compiles both stages and links them. On failure it returns 0 with `error` filled and leaves no
// GL object behind; on success the caller owns the program and has to delete it.
unsigned shaders::buildProgram(const char* vs, const char* fs, std::string& error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting a shader that is still attached just marks it; GL frees it together with the program,
  // so nobody has to keep the two names.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    error = std::string("shader link: ") + buf;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

namespace {

// The largest stretch a model matrix gives any axis.
float maxAxisScale(const Mat4& m) {
  // m.m[c] is column c, and the length of its first three numbers is the stretch of that axis. A
  // scale of (1, 2, 3) gives 3 under any rotation, so a bounding sphere multiplied by it still
  // encloses the shape.
  float best = 0;
  for (int c = 0; c < 3; ++c) best = std::max(best, std::sqrt(m.m[c][0] * m.m[c][0] + m.m[c][1] * m.m[c][1] + m.m[c][2] * m.m[c][2]));
  return best;
}

// pointSprites() reads this as two groups of four floats, position with size and then colour, 32
// bytes in all. A change of order or type here has to be made there and in the sprite shader's
// inputs too.
struct SpriteInstance {
  float x, y, z, size;
  float r, g, b, a;
};

// One mesh instance as the vertex shader reads it (locations 5 to 10).
struct InstanceData {
  // An affine matrix has 0, 0, 0, 1 as its last row, so three rows of four floats hold all of it
  // and one vertex input is saved.
  float row[3][4];    // the model matrix's first three rows
  float color[4];
  float emission[4];  // rgb, a: unlit
  float rim[4];       // rgb: rim colour times strength
};

// Without a material, emission, unlit and rim stay zero. The merged batches use that, since their
// vertices carry their own colour, emission and rim.
InstanceData instanceOf(const Mat4& m, Color c, const Material* mat) {
  InstanceData d{};
  // The matrix is stored by column and the shader input by row, so this transposes: the
  // translation m.m[3][0..2] ends up as the fourth number of each row.
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 4; ++col) d.row[r][col] = m.m[col][r];
  d.color[0] = c.r, d.color[1] = c.g, d.color[2] = c.b, d.color[3] = c.a;
  if (mat) {
    d.emission[0] = mat->emission.r, d.emission[1] = mat->emission.g, d.emission[2] = mat->emission.b;
    d.emission[3] = mat->unlit ? 1.0f : 0.0f;
    d.rim[0] = mat->rimColor.r * mat->rim, d.rim[1] = mat->rimColor.g * mat->rim, d.rim[2] = mat->rimColor.b * mat->rim;
  }
  return d;
}

// Points the instance inputs of the bound vertex array at instance `first` of the bound buffer.
void pointInstances(size_t first) {
  // Drawing from a base instance is not part of GL 3.3 or ES 3.0, so a run that starts in
  // mid-buffer is reached by moving the pointers. An instance is 24 floats, or 96 bytes: with
  // `first` 3 the rows start at byte 288 and the colour at 336.
  const GLsizei stride = sizeof(InstanceData);
  const size_t base = first * sizeof(InstanceData);
  auto at = [&](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, row[0])));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, row[1])));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, row[2])));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, color)));
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, emission)));
  glVertexAttribPointer(10, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, rim)));
}

// Sets up the instance inputs of the bound vertex array (reading the instance buffer).
void enableInstances(GLuint instanceVbo) {
  // glVertexAttribPointer stores the buffer bound at that moment in the vertex array, so the bind
  // has to come before pointInstances(). A divisor of 1 makes an input advance once per instance
  // instead of once per vertex.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  for (GLuint loc = 5; loc <= 10; ++loc) {
    glEnableVertexAttribArray(loc);
    glVertexAttribDivisor(loc, 1);
  }
  pointInstances(0);
}

// The sprite counterpart of pointInstances(): the quad's vertex array and the sprite instance
// buffer have to be bound. Sprite 10 starts at byte 320 and its colour at 336.
void pointSprites(size_t first) {
  const size_t base = first * sizeof(SpriteInstance);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance), reinterpret_cast<const void*>(base));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance),
                        reinterpret_cast<const void*>(base + 4 * sizeof(float)));
}

// Counts the renderers made so far, the first getting 1. A mesh renderer's draw cache notes the
// serial of the renderer that filled it, so indices into another renderer's mesh list are not
// taken for this one's.
unsigned g_rendererSerial = 0;

// Where on screen (clip-space x and y) a bounding sphere may cover: the projection of the cube
// around it; the whole screen when the cube reaches behind the camera.
void screenBounds(const Mat4& viewProj, Vec3 c, float r, float& x0, float& y0, float& x1, float& y1) {
  // The box starts inside out, so the first corner sets all four sides.
  x0 = y0 = 1e30f;
  x1 = y1 = -1e30f;
  for (int i = 0; i < 8; ++i) {
    // The low three bits of i choose the corner: i = 5 (binary 101) is +x, -y, +z.
    Vec4 p = viewProj.transform({c.x + ((i & 1) ? r : -r), c.y + ((i & 2) ? r : -r), c.z + ((i & 4) ? r : -r), 1});
    // At or behind the camera plane the division by w would blow up or mirror the point. An
    // endless box overlaps every other one, so such a mesh is never moved past another in the
    // blending order.
    if (p.w < 1e-3f) {
      x0 = y0 = -1e30f;
      x1 = y1 = 1e30f;
      return;
    }
    x0 = std::min(x0, p.x / p.w), x1 = std::max(x1, p.x / p.w);
    y0 = std::min(y0, p.y / p.w), y1 = std::max(y1, p.y / p.w);
  }
}

}  // namespace

struct Renderer::Programs {
  GLuint mesh = 0, sprite = 0;
  // initGl() fills both structs by position, so the names there have to stay in the order of these
  // fields. A uniform the linker dropped has location -1, which the glUniform calls ignore.
  struct {
    GLint viewProj, toLight, lightColor, ambient, cameraPos, fog, fogRange;
  } m{};
  struct {
    GLint viewProj, right, up, mode, cameraPos, sprite, additive, fog, fogRange;
  } s{};
};

// The GPU copy of a StaticBatch's merged mesh.
struct Renderer::GpuBatch {
  GLuint vao = 0, vbo = 0, ebo = 0;
  size_t vertexCapacity = 0, indexCapacity = 0;  // bytes
  // Copied when the buffers are filled, so the index ranges belong to what the GPU holds.
  std::vector<StaticBatch::Band> bands;
  unsigned seen = 0;  // the last refresh that found the batch
};

// What one camera draws, gathered before anything is drawn. Kept between frames so that the
// lists keep their storage.
struct Renderer::Frame {
  enum Blend { Opaque, Alpha, Additive };
  // A mesh instance waiting to be sorted. `mesh` is an index into meshes_, and `depth` is the
  // distance along the camera's forward axis, left at 0 for opaque meshes, which are sorted by
  // mesh instead.
  struct Draw {
    int mesh;
    Blend blend;
    float depth;
    InstanceData data;
    float x0, y0, x1, y1;  // blended: where on screen it may cover (clip space), for reordering
  };
  // One instanced draw: `count` neighbouring entries of `instances`, starting at `first`.
  struct Run {
    int mesh;
    Blend blend;
    size_t first;
    int count;
  };
  // `gpu` points into batches_, which must not change between gathering and drawing;
  // refreshBatches() does its inserting and erasing before the first camera.
  struct BatchDraw {
    const GpuBatch* gpu;
    size_t instance;
    uint32_t firstIndex, indexCount;  // visible bands next to each other drawn at once
  };
  struct SpriteRun {
    size_t first;
    int count;
    float mode;
    int sprite;
    bool additive;
  };
  std::vector<Draw> opaque, blended;
  std::vector<InstanceData> instances;
  std::vector<Run> opaqueRuns, blendedRuns;
  // `items` are indices into `blended`. The groups are reused from frame to frame, so the entries
  // past the number in use hold old data.
  struct Group {
    int mesh;
    Blend blend;
    std::vector<size_t> items;
  };
  std::vector<Group> blendedGroups;  // kept for their storage
  std::vector<BatchDraw> batchDraws;
  std::vector<SpriteInstance> sprites;
  std::vector<SpriteRun> spriteRuns;  // particles; the blob shadows are the sprites before the first run
  std::vector<std::pair<float, ParticleSystem*>> systems;
  unsigned refresh = 0;
};

// Where the 3D pass draws when it is scaled or anti-aliased; the window's framebuffer otherwise.
struct Renderer::Target {
  // The size and sample count the buffers were made with. render() compares them with what it
  // wants now and builds the target anew on a difference.
  int width = 0, height = 0, samples = 0;
  GLuint fbo = 0, color = 0, depth = 0;      // drawn into (multisampled when samples > 0)
  GLuint resolveFbo = 0, resolveColor = 0;   // multisampled and scaled: resolved here first
  // Ends with all names at zero, so a zero fbo means there is no target and a second call does
  // nothing.
  void release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    GLuint rbs[3] = {color, depth, resolveColor};
    for (GLuint rb : rbs)
      if (rb) glDeleteRenderbuffers(1, &rb);
    *this = Target{};
  }
};

// Makes no GL calls: the GL objects come later, in initGl(), so a headless engine can own a
// renderer whose step does nothing.
Renderer::Renderer(Engine& engine)
    : engine_(engine), serial_(++g_rendererSerial), frame_(std::make_unique<Frame>()), target_(std::make_unique<Target>()) {
  engine.addSystem(FramePhase::Render, this);
}

// Leaves the engine's system list first, so that no step can reach a renderer whose GL objects are
// gone. The GL context has to be current here if initGl() succeeded.
Renderer::~Renderer() {
  engine_.removeSystem(this);
  releaseGl();
}

// Does nothing unless initGl() succeeded, and so nothing on a second call. The mesh lists on the
// CPU side are dropped along with the buffers, because the recorded indices and upload counts
// describe both together.
void Renderer::releaseGl() {
  if (!ready_) return;
  for (auto& [k, b] : batches_) {
    glDeleteVertexArrays(1, &b.vao);
    GLuint bufs[2] = {b.vbo, b.ebo};
    glDeleteBuffers(2, bufs);
  }
  batches_.clear();
  meshes_.clear();
  meshIndex_.clear();
  meshVertices_.clear();
  meshIndices_.clear();
  meshVerticesUploaded_ = meshIndicesUploaded_ = meshVertexCapacity_ = meshIndexCapacity_ = 0;
  target_->release();
  if (programs_) {
    glDeleteProgram(programs_->mesh);
    glDeleteProgram(programs_->sprite);
  }
  GLuint vaos[2] = {quadVao_, meshVao_};
  glDeleteVertexArrays(2, vaos);
  GLuint vbos[5] = {quadVbo_, instanceVbo_, meshVbo_, meshEbo_, meshInstanceVbo_};
  glDeleteBuffers(5, vbos);
  ready_ = false;
}

// Needs a current GL context. On failure it returns false with the reason in `error`, and ready_
// is not set, so step() keeps returning early.
bool Renderer::initGl(std::string& error) {
  const bool es = !epoxy_is_desktop_gl();
  // epoxy gives the version as ten times the major number plus the minor one: 3.3 is 33, and ES
  // 3.0 is 30.
  if (epoxy_gl_version() < (es ? 30 : 33)) {
    error = std::string(es ? "OpenGL ES 3.0" : "OpenGL 3.3") + " is needed, the driver offers " +
            std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  programs_ = std::make_unique<Programs>();
  auto& p = *programs_;
  p.mesh = shaders::buildProgram(shaders::kMeshVertex, shaders::kMeshFragment, error);
  if (!p.mesh) return false;
  p.sprite = shaders::buildProgram(shaders::kSpriteVertex, shaders::kSpriteFragment, error);
  if (!p.sprite) return false;
  auto u = [](GLuint prog, const char* name) { return glGetUniformLocation(prog, name); };
  p.m = {u(p.mesh, "uViewProj"),  u(p.mesh, "uToLight"), u(p.mesh, "uLightColor"), u(p.mesh, "uAmbient"),
         u(p.mesh, "uCameraPos"), u(p.mesh, "uFog"),     u(p.mesh, "uFogRange")};
  p.s = {u(p.sprite, "uViewProj"), u(p.sprite, "uRight"),    u(p.sprite, "uUp"),       u(p.sprite, "uMode"),
         u(p.sprite, "uCameraPos"), u(p.sprite, "uSprite"), u(p.sprite, "uAdditive"), u(p.sprite, "uFog"),
         u(p.sprite, "uFogRange")};

  // One unit quad, drawn once per sprite instance.
  const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
  // The corners go round the square, so a triangle fan over the four of them covers it with two
  // triangles. Input 0 advances per corner; inputs 1 and 2 advance per sprite.
  glGenVertexArrays(1, &quadVao_);
  glBindVertexArray(quadVao_);
  glGenBuffers(1, &quadVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &instanceVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glEnableVertexAttribArray(1);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribDivisor(2, 1);
  pointSprites(0);

  // Every primitive mesh in one buffer; colour and material come from the instances.
  glGenVertexArrays(1, &meshVao_);
  glBindVertexArray(meshVao_);
  glGenBuffers(1, &meshVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
  glEnableVertexAttribArray(0);
  // Position and normal are the only per-vertex inputs here. Inputs 2 to 4 stay disabled in this
  // vertex array and take the constant values drawCamera() sets, while the batches' vertex arrays
  // read them from their vertices.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(sizeof(Vec3)));
  glGenBuffers(1, &meshEbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshEbo_);
  glGenBuffers(1, &meshInstanceVbo_);
  enableInstances(meshInstanceVbo_);
  glBindVertexArray(0);

  // GL keeps an error until it is asked for, so one check here covers the calls above.
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(err) + " while setting up the renderer";
    return false;
  }
  // Set last, because step(), requestScreenshot() and releaseGl() take it to mean that every
  // object above exists.
  ready_ = true;
  log().info("renderer: {} | {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
             reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return true;
}

// Overlays run in rising `order`, so a higher one lands on top; the stable sort keeps equal ones
// in the order they were added. The returned id is what removeOverlay() takes.
int Renderer::addOverlay(Overlay overlay, int order, std::string name) {
  int id = nextOverlay_++;
  overlays_.push_back({id, order, std::move(overlay), std::move(name)});
  std::stable_sort(overlays_.begin(), overlays_.end(), [](const OverlayEntry& a, const OverlayEntry& b) { return a.order < b.order; });
  return id;
}

void Renderer::removeOverlay(int id) {
  overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [id](const OverlayEntry& e) { return e.id == id; }),
                  overlays_.end());
}

// Runs over a copy, so an overlay removed during the pass still runs in this frame and one added
// waits for the next. An exception is logged by name and the remaining overlays go on.
void Renderer::runOverlays() {
  auto list = overlays_;  // an overlay may add or remove others
  for (auto& o : list) {
    try {
      o.fn();
    } catch (const std::exception& e) {
      log().error("exception in the render overlay {}: {}", o.name, e.what());
    } catch (...) {
      log().error("exception in the render overlay {}: unknown exception", o.name);
    }
  }
}

// True for a queued file means just that the request was accepted: the file is written at the end
// of the next render(), and a failure there shows up in the log alone.
bool Renderer::requestScreenshot(const std::string& file) {
  if (!ready_) {
    log().error("screenshot {}: there is no window to read (headless run)", file);
    return false;
  }
  // Asked after this frame was drawn (a frame listener): the back buffer still holds it.
  if (drawnFrame_ == engine_.frameCount()) return writeScreenshot(file, Screen::width(), Screen::height());
  screenshots_.push_back(file);
  return true;
}

bool captureScreenshot(const std::string& file) { return Renderer::current().requestScreenshot(file); }

// Finds or builds a mesh and gives its index, which holds until releaseGl() because the list only
// grows in between. A new mesh exists on the CPU alone at first; uploadMeshes() has to run before
// it is drawn.
int Renderer::meshIndex(const PrimitiveSpec& spec) {
  if (auto it = meshIndex_.find(spec); it != meshIndex_.end()) return it->second;
  GpuMesh g;
  MeshData data = buildPrimitive(spec);
  if (!data.vertices.empty()) {
    g.firstIndex = static_cast<int>(meshIndices_.size());
    // The draws pass no base vertex, so indices have to count from the start of the shared vertex
    // list. That is why the number of vertices already there is handed over.
    appendIndexed(data.vertices, meshVertices_, meshIndices_, static_cast<uint32_t>(meshVertices_.size()));
    g.indexCount = static_cast<int>(meshIndices_.size()) - g.firstIndex;
    // The sphere around the bounding box: its radius is half the diagonal, about 0.87 for a cube
    // of side 1.
    g.boundsCentre = (data.boundsMin + data.boundsMax) * 0.5f;
    g.boundsRadius = (data.boundsMax - data.boundsMin).length() * 0.5f;
  }
  meshes_.push_back(g);
  int index = static_cast<int>(meshes_.size()) - 1;
  meshIndex_.emplace(spec, index);
  return index;
}

// The reference lasts until the next new mesh, which may move the list's storage.
const Renderer::GpuMesh& Renderer::gpuMesh(const PrimitiveSpec& spec) { return meshes_[static_cast<size_t>(meshIndex(spec))]; }

namespace {
// Appends the part of `data` past `uploaded` to the bound buffer, making room (twice what is
// needed: meshes keep appearing while levels load) when it is full.
template <class T>
void appendToBuffer(GLenum target, const std::vector<T>& data, size_t& uploaded, size_t& capacity) {
  // The lists only grow between releases, so equal counts mean there is nothing new to send.
  if (uploaded == data.size()) return;
  size_t bytes = data.size() * sizeof(T);
  if (bytes > capacity) {
    // 10,000 bytes get the minimum of 65,536, and 40,000 bytes get 80,000, so the next few meshes
    // fit without a new allocation.
    capacity = std::max(bytes * 2, size_t{64} * 1024);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STATIC_DRAW);
    // glBufferData with a null pointer discards the old contents, so everything has to be sent
    // again and not just the new part.
    uploaded = 0;
  }
  size_t from = uploaded * sizeof(T);
  glBufferSubData(target, static_cast<GLintptr>(from), static_cast<GLsizeiptr>(bytes - from),
                  reinterpret_cast<const char*>(data.data()) + from);
  uploaded = data.size();
}

// Replaces the bound buffer's contents, growing it when needed.
template <class T>
void fillBuffer(GLenum target, const std::vector<T>& data, size_t& capacity) {
  // The capacity never shrinks. After a smaller upload the old bytes remain behind the new ones,
  // and the bands decide which indices are drawn. Empty data sends nothing.
  size_t bytes = data.size() * sizeof(T);
  if (bytes > capacity) {
    capacity = bytes;
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data.data(), GL_STATIC_DRAW);
  } else if (bytes) {
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data.data());
  }
}
}  // namespace

// Has to run after the last meshIndex() call of a camera and before its first draw of primitives,
// since those calls may have added meshes the GPU lacks.
void Renderer::uploadMeshes() {
  if (meshVerticesUploaded_ == meshVertices_.size() && meshIndicesUploaded_ == meshIndices_.size()) return;
  glBindVertexArray(meshVao_);  // the index buffer binding belongs to it
  glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
  appendToBuffer(GL_ARRAY_BUFFER, meshVertices_, meshVerticesUploaded_, meshVertexCapacity_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshEbo_);
  appendToBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIndices_, meshIndicesUploaded_, meshIndexCapacity_);
  glBindVertexArray(0);
}

// Brings the GPU copies in line with the live batches by marking and sweeping: each batch found
// gets this refresh's number, and entries left with an older one are deleted at the end.
void Renderer::refreshBatches() {
  unsigned refresh = ++frame_->refresh;
  for (StaticBatch* b : StaticBatch::all()) {
    bool changed = b->refresh();
    // Looked up by serial; a batch met for the first time gets an empty entry here, and its zero
    // vao triggers the setup below.
    GpuBatch& g = batches_[b->serial()];
    g.seen = refresh;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glBindVertexArray(g.vao);
      glGenBuffers(1, &g.ebo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
      glGenBuffers(1, &g.vbo);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      const GLsizei stride = sizeof(BatchVertex);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, normal)));
      glEnableVertexAttribArray(2);
      // Normalised bytes: 255 reaches the shader as 1.0.
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, color)));
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, emission)));
      glEnableVertexAttribArray(4);
      glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, rim)));
      // Batches read their model matrix from the same instance buffer as the primitives;
      // drawCamera() moves the pointers to the right entry before each draw.
      enableInstances(meshInstanceVbo_);
      glBindVertexArray(0);
      // The new buffers are empty, so they have to be filled even when the batch itself reports no
      // change.
      changed = true;
    }
    if (!changed) continue;
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    fillBuffer(GL_ARRAY_BUFFER, b->vertices(), g.vertexCapacity);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    fillBuffer(GL_ELEMENT_ARRAY_BUFFER, b->indices(), g.indexCapacity);
    glBindVertexArray(0);
    g.bands = b->bands();
  }
  // Batches that are gone (or switched off) give their buffers back.
  for (auto it = batches_.begin(); it != batches_.end();) {
    if (it->second.seen != refresh) {
      glDeleteVertexArrays(1, &it->second.vao);
      GLuint bufs[2] = {it->second.vbo, it->second.ebo};
      glDeleteBuffers(2, bufs);
      it = batches_.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::step(Engine&, float) {
  if (!ready_) return;
  render();
}

// Draws one frame, from the batch refresh to the screenshots. The 3D pass may go to a smaller or
// multisampled target, while the overlays are drawn straight into the window afterwards and so
// keep full resolution.
void Renderer::render() {
  stats_ = RenderStats{};
  const int width = Screen::width(), height = Screen::height();
  const QualityPreset& q = RenderSettings::current().quality();
  // Rounded down, but at least 1, since a target without pixels cannot be made: at a scale of 0.5
  // a width of 1281 gives 640, and a width of 1 gives 1.
  int sw = std::max(1, static_cast<int>(static_cast<float>(width) * q.resolutionScale));
  int sh = std::max(1, static_cast<int>(static_cast<float>(height) * q.resolutionScale));
  int samples = q.msaaSamples;
  // Asking for more samples than the driver supports is a GL error, so the preset's number is an
  // upper limit.
  if (samples > 0) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
  }
  // The medium preset comes out direct (full size, 0 samples). Low goes off screen for its scale
  // of 0.5, and high for its 4 samples if the driver allows more than one.
  bool direct = sw == width && sh == height && samples <= 1;
  Target& t = *target_;
  if (direct) {
    if (t.fbo) t.release();
  } else if (t.width != sw || t.height != sh || t.samples != samples || !t.fbo) {
    // Reached when there is no target yet or when the window size, the scale or the sample count
    // has changed; otherwise last frame's target is used again.
    t.release();
    t.width = sw;
    t.height = sh;
    t.samples = samples;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    // With 0 samples this call gives ordinary storage, so one path serves both the scaled and the
    // multisampled target.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sw, sh);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, sw, sh);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    // A multisampled target is resolved into a plain one first: ES resolves only between buffers
    // of one format, which the window's need not be.
    if (samples > 0) {
      glGenFramebuffers(1, &t.resolveFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, t.resolveFbo);
      glGenRenderbuffers(1, &t.resolveColor);
      glBindRenderbuffer(GL_RENDERBUFFER, t.resolveColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sw, sh);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.resolveColor);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    // Falls back to the window for this frame. release() zeroes the fbo, so the next frame tries
    // again.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log().error("renderer: the off-screen target {}x{} ({} samples) is not usable; drawing directly", sw, sh, samples);
      t.release();
      direct = true;
    }
  }

  refreshBatches();
  glBindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : t.fbo);
  int vw = direct ? width : sw, vh = direct ? height : sh;
  glViewport(0, 0, vw, vh);
  // glClear obeys the depth mask, so the mask has to be on before any camera clears depth.
  glDepthMask(GL_TRUE);
  auto cams = Camera::allCameras();
  // With no camera nobody else would clear the target, and it would show leftover contents.
  if (cams.empty()) {
    glClearColor(0.05f, 0.05f, 0.07f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* cam : cams) drawCamera(*cam, vw, vh);

  if (!direct) {
    GLuint src = t.fbo;
    // A multisampled buffer cannot be scaled while it is resolved, so the first copy keeps the
    // size and the second does the scaling.
    if (t.resolveFbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.resolveFbo);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      src = t.resolveFbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The low preset turns a 1280x720 window into a 640x360 picture, and nearest filtering makes
    // each of its pixels a 2x2 block. At equal sizes there is nothing to filter.
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      (sw == width && sh == height) || !q.smoothUpscale ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  glViewport(0, 0, width, height);
  if (!overlays_.empty()) {
    // The overlays start from a known state: no depth test, no culling, ordinary alpha blending
    // and the full window as viewport.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    runOverlays();
  }

  // Comes after the overlays, so the saved picture includes them.
  if (!screenshots_.empty()) {
    auto files = std::move(screenshots_);
    screenshots_.clear();
    for (auto& f : files) writeScreenshot(f, width, height);
  }
  // Lets requestScreenshot() see that this frame is already in the back buffer and can be read at
  // once.
  drawnFrame_ = engine_.frameCount();
}

// Blended meshes in runs of one mesh and blending, far to near. A mesh may join an earlier run of
// its kind when nothing drawn after that run covers the same part of the screen: the picture
// stays the same, with fewer draws (every enemy's attack warning is the same few see-through parts).
void Renderer::blendedRuns(Frame& F) {
  // Takes F.blended sorted far to near. With A1, B1, A2 in that order, A2 joins A1 if it does not
  // overlap B1, giving two draws; if it does overlap, the draws stay A, B, A.
  auto& groups = F.blendedGroups;
  size_t used = 0;
  for (size_t i = 0; i < F.blended.size(); ++i) {
    const Frame::Draw& d = F.blended[i];
    // `used` stands for "no group found" and turns into a new group below.
    size_t into = used;
    // Goes from the newest group back. The kind is checked before the overlap, because overlapping
    // members of one group do no harm: instances of a draw are blended in their order.
    for (size_t k = used; k-- > 0;) {
      if (groups[k].mesh == d.mesh && groups[k].blend == d.blend) {
        into = k;
        break;
      }
      bool overlaps = false;
      for (size_t j : groups[k].items) {
        const Frame::Draw& e = F.blended[j];
        if (d.x0 <= e.x1 && e.x0 <= d.x1 && d.y0 <= e.y1 && e.y0 <= d.y1) {
          overlaps = true;
          break;
        }
      }
      // Joining anything older would draw this mesh before one it covers, so the search ends.
      if (overlaps) break;
    }
    if (into == used) {
      if (used == groups.size()) groups.emplace_back();
      groups[used].mesh = d.mesh;
      groups[used].blend = d.blend;
      groups[used].items.clear();
      ++used;
    }
    groups[into].items.push_back(i);
  }
  F.blendedRuns.clear();
  for (size_t k = 0; k < used; ++k) {
    // The instances go behind the opaque ones already in the list, so `first` is taken before the
    // group's own are added. This has to happen before the instance buffer is filled.
    F.blendedRuns.push_back({groups[k].mesh, groups[k].blend, F.instances.size(), static_cast<int>(groups[k].items.size())});
    for (size_t j : groups[k].items) F.instances.push_back(F.blended[j].data);
  }
}

// Draws what one camera sees into the bound framebuffer. Merged batches go first with their own
// upload, then the remaining meshes are gathered, sorted and drawn from a second upload, with
// shadows, blended meshes and particles on top.
void Renderer::drawCamera(Camera& cam, int width, int height) {
  auto& settings = RenderSettings::current();
  auto& p = *programs_;
  Frame& F = *frame_;
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  Mat4 view = cam.viewMatrix();
  Mat4 viewProj = cam.projectionMatrix(aspect) * view;
  Vec3 camPos = cam.transform().position();
  Vec3 camForward = cam.transform().forward();

  // Depth keeps the colours of the cameras drawn before and lets this one draw over them; Nothing
  // also keeps their depth, so their meshes can hide this camera's.
  switch (cam.clearMode()) {
    case ClearMode::Color:
      glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case ClearMode::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case ClearMode::Nothing:
      break;
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // meshes wind clockwise seen from outside (left-handed axes)
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);

  glUseProgram(p.mesh);
  glUniformMatrix4fv(p.m.viewProj, 1, GL_FALSE, viewProj.data());
  // The setting is the way the light travels; the shader gets the opposite, the way towards the
  // light.
  Vec3 toLight = -settings.lightDirection.normalized();
  glUniform3f(p.m.toLight, toLight.x, toLight.y, toLight.z);
  float li = settings.lightIntensity;
  glUniform3f(p.m.lightColor, settings.lightColor.r * li, settings.lightColor.g * li, settings.lightColor.b * li);
  glUniform3f(p.m.ambient, settings.ambientColor.r, settings.ambientColor.g, settings.ambientColor.b);
  glUniform3f(p.m.cameraPos, camPos.x, camPos.y, camPos.z);
  // Fog is sent as a line, slope and offset, over distance. With start 25 and end 70 the slope is
  // 1/45 and the offset -25/45, which gives 0 at 25 and 1 at 70. Fog switched off makes both zero,
  // and the lower limit avoids a division by zero when start and end are equal.
  const float fogSlope = settings.fog ? 1.0f / std::max(settings.fogEnd - settings.fogStart, 1e-3f) : 0.0f;
  glUniform3f(p.m.fog, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
  glUniform2f(p.m.fogRange, fogSlope, -settings.fogStart * fogSlope);
  // Per-vertex look of meshes that have none: white, no emission, no rim.
  glVertexAttrib4f(2, 1, 1, 1, 1);
  glVertexAttrib4f(3, 0, 0, 0, 0);
  glVertexAttrib3f(4, 0, 0, 0);

  // The caller has to bind the instance buffer and the mesh program first: pointInstances() takes
  // whatever buffer is bound. Opaque runs leave the blend function alone, since blending is off
  // for them.
  auto drawRuns = [&](const std::vector<Frame::Run>& runs) {
    glBindVertexArray(meshVao_);
    for (const Frame::Run& run : runs) {
      const GpuMesh& g = meshes_[static_cast<size_t>(run.mesh)];
      if (run.blend == Frame::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else if (run.blend == Frame::Alpha) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      pointInstances(run.first);
      glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(static_cast<size_t>(g.firstIndex) * sizeof(uint32_t)), run.count);
      ++stats_.drawCalls;
      stats_.triangles += g.indexCount / 3 * run.count;
    }
  };
  // The level's merged meshes first, and off to the rasteriser at once (glFlush): a software
  // rasteriser draws them, the largest part of the picture, while the rest is being gathered.
  F.opaque.clear();
  F.blended.clear();
  F.instances.clear();
  F.batchDraws.clear();
  const Frustum frustum(viewProj);
  const Color white{1, 1, 1, 1};
  for (StaticBatch* b : StaticBatch::all()) {
    auto it = batches_.find(b->serial());
    if (it == batches_.end() || it->second.bands.empty() || !cam.sees(b->gameObject().layer())) continue;
    Mat4 model = b->transform().localToWorldMatrix();
    float stretch = maxAxisScale(model);
    // All bands of a batch share one instance, its model matrix. The index is reserved here, and
    // the entry is added after the loop if a band was visible.
    size_t instance = F.instances.size();
    bool open = false;  // the last band was drawn: a visible neighbour joins its draw
    for (const StaticBatch::Band& band : it->second.bands) {
      if (!frustum.seesSphere(model.transformPoint(band.boundsCentre), band.boundsRadius * stretch)) {
        stats_.culled += band.pieces;
        open = false;
        continue;
      }
      // Relies on neighbouring bands lying one after the other in the index buffer. If bands 0, 1
      // and 3 are visible, 0 and 1 become one draw and 3 another.
      if (open) F.batchDraws.back().indexCount += band.indexCount;
      else F.batchDraws.push_back({&it->second, instance, band.firstIndex, band.indexCount});
      open = true;
      stats_.meshes += band.pieces;
      stats_.batched += band.pieces;
    }
    // If every band was culled, the last draw belongs to an earlier batch with a smaller index, or
    // there is none, and no instance is added.
    if (F.batchDraws.size() && F.batchDraws.back().instance == instance) F.instances.push_back(instanceOf(model, white, nullptr));
  }
  if (!F.batchDraws.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, meshInstanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(F.instances.size() * sizeof(InstanceData)), F.instances.data(),
                 GL_STREAM_DRAW);
    for (const Frame::BatchDraw& d : F.batchDraws) {
      glBindVertexArray(d.gpu->vao);
      pointInstances(d.instance);
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(static_cast<size_t>(d.firstIndex) * sizeof(uint32_t)), 1);
      ++stats_.drawCalls;
      stats_.triangles += static_cast<int>(d.indexCount / 3);
    }
    glFlush();
  }

  // Then every other renderer, as an instance of its mesh.
  F.instances.clear();
  // Round shapes below about two pixels a facet lose half their facets.
  const float pixelsPerUnitAtOne = static_cast<float>(height) * 0.5f /
                                   std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
  // Renderers merged into a static batch were drawn above and are passed over here.
  for (MeshRenderer* r : MeshRenderer::all()) {
    if (r->staticBatch() || !r->mesh.valid() || !cam.sees(r->gameObject().layer())) continue;
    MeshRenderer::DrawCache& cache = r->drawCache();
    // The mesh lookup is repeated when the shape was changed or another renderer filled the cache;
    // in other frames the index is used directly.
    if (cache.owner != serial_ || !(cache.spec == r->mesh)) {
      cache.spec = r->mesh;
      cache.mesh = meshIndex(unitPrimitive(r->mesh, cache.scale));
      // -1 means the coarser mesh has not been looked up yet.
      cache.coarse = -1;
      cache.owner = serial_;
    }
    const GpuMesh* g = &meshes_[static_cast<size_t>(cache.mesh)];
    if (!g->indexCount) continue;
    Mat4 model = r->transform().localToWorldMatrix();
    // Multiplies each axis column by the shape's own scale, as if it were applied before the
    // object's transform. Shapes that differ in size alone can then share a mesh and a draw.
    for (int c = 0; c < 3; ++c) {
      const float k = c == 0 ? cache.scale.x : c == 1 ? cache.scale.y : cache.scale.z;
      for (int row = 0; row < 3; ++row) model.m[c][row] *= k;
    }
    float stretch = maxAxisScale(model);
    if (stretch < 1e-6f) continue;  // scaled to nothing: a hidden part
    Vec3 centre = model.transformPoint(g->boundsCentre);
    float radius = g->boundsRadius * stretch;
    if (!frustum.seesSphere(centre, radius)) {
      ++stats_.culled;
      continue;
    }
    int mesh = cache.mesh;
    if (r->mesh.type == PrimitiveType::Sphere || r->mesh.type == PrimitiveType::Capsule) {
      // Depth is measured along the view direction. A shape whose centre is beside or behind the
      // camera fails the test below and keeps its full mesh.
      float depth = dot(centre - camPos, camForward);
      // The model matrix already contains cache.scale, so it is divided out here; otherwise the
      // size would count twice.
      float roundRadius = r->mesh.radius * stretch / cache.scale.x;  // the shape's, not its bounding box's
      // Compares the circumference in pixels with two pixels per segment. At height 720 and a 60
      // degree view one unit at distance 1 is about 624 pixels, so a radius of 0.5 at depth 50
      // measures about 39 pixels; 24 segments want 48, and the coarser mesh is taken.
      if (depth > 0.01f && 2 * kPi * roundRadius * pixelsPerUnitAtOne / depth < 2.0f * static_cast<float>(r->mesh.segments)) {
        // This may add to meshes_ and move its storage, so `g` must not be used from here on; the
        // centre and radius were worked out before for that reason.
        if (cache.coarse < 0) cache.coarse = meshIndex(unitPrimitive(coarserPrimitive(r->mesh), cache.scale));
        mesh = cache.coarse;
      }
    }
    const Material& mat = r->resolveMaterial();
    Color color = r->effectiveColor(mat);
    ++stats_.meshes;
    // An opaque material is blended as well once its colour is faded; the margin under 1 absorbs
    // rounding.
    if (mat.blended() || color.a < 0.999f) {
      Vec3 pos{model.m[3][0], model.m[3][1], model.m[3][2]};
      // Sorted by the object's origin, not by the centre of its bounds. The four screen limits are
      // placeholders until screenBounds() fills them.
      Frame::Draw d{mesh, mat.additive ? Frame::Additive : Frame::Alpha, dot(pos - camPos, camForward),
                    instanceOf(model, color, &mat), -1, -1, 1, 1};
      screenBounds(viewProj, centre, radius, d.x0, d.y0, d.x1, d.y1);
      F.blended.push_back(d);
    } else {
      F.opaque.push_back({mesh, Frame::Opaque, 0, instanceOf(model, color, &mat)});
    }
  }
  // From here on no mesh is added for this camera, so one upload covers all its draws.
  uploadMeshes();

  // Same meshes next to each other (in the order met), blended far to near; then runs of the same
  // mesh and blending become one instanced draw each.
  std::stable_sort(F.opaque.begin(), F.opaque.end(), [](const Frame::Draw& a, const Frame::Draw& b) { return a.mesh < b.mesh; });
  // Alpha blending depends on the order, so the farthest has to be drawn first.
  std::stable_sort(F.blended.begin(), F.blended.end(), [](const Frame::Draw& a, const Frame::Draw& b) { return a.depth > b.depth; });
  // Sorted meshes 2, 2, 2, 5, 5 in an empty instance list become two runs: first 0 with count 3,
  // and first 3 with count 2.
  auto toRuns = [&](const std::vector<Frame::Draw>& draws, std::vector<Frame::Run>& runs) {
    runs.clear();
    for (const Frame::Draw& d : draws) {
      if (runs.empty() || runs.back().mesh != d.mesh || runs.back().blend != d.blend)
        runs.push_back({d.mesh, d.blend, F.instances.size(), 0});
      ++runs.back().count;
      F.instances.push_back(d.data);
    }
  };
  // Opaque and blended instances share one upload, so both lists have to be complete before the
  // buffer is filled.
  toRuns(F.opaque, F.opaqueRuns);
  blendedRuns(F);
  // Fresh storage: the merged meshes' instances may still be read by the rasteriser.
  glBindBuffer(GL_ARRAY_BUFFER, meshInstanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(F.instances.size() * sizeof(InstanceData)), F.instances.data(),
               GL_STREAM_DRAW);

  drawRuns(F.opaqueRuns);
  glFlush();

  // See-through surfaces are still tested against the opaque depth but do not write their own,
  // otherwise a near one would cut holes into those drawn after it.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  drawSprites(cam, viewProj);  // the blob shadows; the particles wait for the blended meshes

  // Blended meshes, far to near.
  if (!F.blendedRuns.empty()) {
    glUseProgram(p.mesh);
    // drawSprites() may have left the sprite buffer bound, and the instance pointers would then
    // read sprites.
    glBindBuffer(GL_ARRAY_BUFFER, meshInstanceVbo_);
    drawRuns(F.blendedRuns);
  }

  // Particles, far systems first.
  if (!F.spriteRuns.empty()) {
    // The view, fog and camera uniforms of this program and the sprite upload are still those
    // drawSprites() set for this camera; what changes per run is the blending, the look and the
    // starting sprite.
    glDisable(GL_CULL_FACE);
    glUseProgram(p.sprite);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (const Frame::SpriteRun& run : F.spriteRuns) {
      if (run.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glUniform1f(p.s.mode, run.mode);
      glUniform1f(p.s.sprite, static_cast<float>(run.sprite));
      glUniform1f(p.s.additive, run.additive ? 1.0f : 0.0f);
      pointSprites(run.first);
      glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, run.count);
      ++stats_.drawCalls;
    }
    glEnable(GL_CULL_FACE);
  }
  glBindVertexArray(0);
  // Restores what the next camera's clear and the overlays expect.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Gathers this camera's blob shadows and particles into one upload and draws the shadows; the
// particle runs stay in the frame's list for after the blended meshes.
void Renderer::drawSprites(Camera& cam, const Mat4& viewProj) {
  auto& settings = RenderSettings::current();
  auto& p = *programs_;
  Frame& F = *frame_;
  Vec3 camPos = cam.transform().position();
  Vec3 camForward = cam.transform().forward();
  F.sprites.clear();
  F.spriteRuns.clear();
  const bool blobShadows = settings.quality().blobShadows;
  for (BlobShadow* b : BlobShadow::all()) {
    if (!blobShadows || !cam.sees(b->gameObject().layer())) continue;
    Vec3 c = b->transform().position() + b->offset;
    // A radius of 0.5 on an object scaled by 2 gives a size of 2. fabs keeps the size positive on
    // mirrored objects.
    float size = 2 * b->radius * std::fabs(b->transform().lossyScale().x);
    F.sprites.push_back({c.x, c.y, c.z, size, 0.02f, 0.02f, 0.06f, b->opacity});
  }
  // Marks the border in the shared list: sprites before it are shadows, and the particle runs
  // start from it.
  size_t shadows = F.sprites.size();

  F.systems.clear();
  for (ParticleSystem* s : ParticleSystem::all())
    if (s->particleCount() > 0 && cam.sees(s->gameObject().layer()))
      F.systems.push_back({dot(s->transform().position() - camPos, camForward), s});
  // Whole systems are sorted by their object's position; the particles inside one keep the order
  // of its list.
  std::stable_sort(F.systems.begin(), F.systems.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (auto& [d, s] : F.systems) {
    size_t first = F.sprites.size();
    // Particles of a system that is not in world space are stored relative to the object, so
    // position and size follow its transform at drawing time.
    Mat4 toWorld = s->worldSpace ? Mat4{} : s->transform().localToWorldMatrix();
    float scale = s->worldSpace ? 1.0f : std::fabs(s->transform().lossyScale().x);
    for (const Particle& pt : s->particles()) {
      // The share of life used up, 0 at birth and 1 at the end.
      float k = std::clamp(pt.age / pt.life, 0.0f, 1.0f);
      Vec3 pos = s->worldSpace ? pt.position : toWorld.transformPoint(pt.position);
      // A start size of 0.2 with endSize 0.5 is 0.2 * (1 - 0.5 * 0.5) = 0.15 halfway through life.
      float size = pt.size * (1 + (s->endSize - 1) * k) * scale;
      const Color &a = pt.startColor, &b = pt.endColor;
      F.sprites.push_back({pos.x, pos.y, pos.z, size, a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
                           a.a + (b.a - a.a) * k});
    }
    int count = static_cast<int>(F.sprites.size() - first);
    stats_.particles += count;
    int sprite = s->spriteIndex();
    // A placeholder is always blended over, never added, so its warning colour is not lost against
    // a bright background.
    bool additive = s->additive && !s->placeholder();
    // Systems drawn one after the other with the same look are one draw: instances keep their order.
    if (!F.spriteRuns.empty() && F.spriteRuns.back().sprite == sprite && F.spriteRuns.back().additive == additive &&
        F.spriteRuns.back().first + static_cast<size_t>(F.spriteRuns.back().count) == first)
      F.spriteRuns.back().count += count;
    else
      F.spriteRuns.push_back({first, count, 0, sprite, additive});
  }
  // Leaves before any GL call. spriteRuns is empty too in that case, so drawCamera() has no
  // particles to draw with uniforms that were not set.
  if (F.sprites.empty()) return;

  glUseProgram(p.sprite);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // One upload serves the shadows drawn below and the particles drawn later, so the buffer must
  // not be refilled in between.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(F.sprites.size() * sizeof(SpriteInstance)), F.sprites.data(),
               GL_STREAM_DRAW);
  glUniformMatrix4fv(p.s.viewProj, 1, GL_FALSE, viewProj.data());
  Vec3 right = cam.transform().right(), up = cam.transform().up();
  glUniform3f(p.s.right, right.x, right.y, right.z);
  glUniform3f(p.s.up, up.x, up.y, up.z);
  glUniform3f(p.s.cameraPos, camPos.x, camPos.y, camPos.z);
  const float fogSlope = settings.fog ? 1.0f / std::max(settings.fogEnd - settings.fogStart, 1e-3f) : 0.0f;
  glUniform3f(p.s.fog, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
  glUniform2f(p.s.fogRange, fogSlope, -settings.fogStart * fogSlope);

  // Blob shadows: dark soft discs on the floor, over the opaque pass.
  if (shadows) {
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1f(p.s.mode, 1);
    glUniform1f(p.s.sprite, 3);
    glUniform1f(p.s.additive, 0);
    pointSprites(0);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(shadows));
    ++stats_.drawCalls;
    glEnable(GL_CULL_FACE);
  }
}

// Reads the window's framebuffer, so it has to run after drawing and before the buffers are
// swapped. Returns false, with the reason logged, if reading, the surface or the PNG fails.
bool Renderer::writeScreenshot(const std::string& file, int width, int height) {
  // RGBA bytes are the one read format every GL and GL ES driver must give.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (GLenum err = glGetError(); err != GL_NO_ERROR) {
    log().error("screenshot {}: the frame cannot be read (OpenGL error {})", file, err);
    return false;
  }
  // SDL may pad the rows, so the copy below steps by `pitch` and not by three times the width.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) {
    log().error("screenshot {}: {}", file, SDL_GetError());
    return false;
  }
  // GL rows run bottom to top; PNG rows top to bottom. The alpha the overlays left is dropped.
  for (int y = 0; y < height; ++y) {
    auto* dst = static_cast<unsigned char*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
    // At height 720, output row 0 comes from GL row 719.
    const unsigned char* src = pixels.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x, dst += 3, src += 4) dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
  }
  // A folder that cannot be created raises no exception here; the save then fails and is logged.
  std::error_code ec;
  auto dir = std::filesystem::path(file).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  bool ok = IMG_SavePNG(s, file.c_str()) == 0;
  if (!ok) log().error("screenshot {}: cannot write the PNG: {}", file, IMG_GetError());
  else log().info("screenshot {}", file);
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace fh
