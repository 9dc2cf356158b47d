#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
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

namespace fh {

const char* shaders::shaderHeader() {
#ifdef FH_GLES
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
  return "#version 330 core\n";
#endif
}

namespace {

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

// The 3x3 inverse transpose of a model matrix, for normals under non-uniform scale.
// The largest stretch a model matrix gives any axis.
float maxAxisScale(const Mat4& m) {
  float best = 0;
  for (int c = 0; c < 3; ++c) best = std::max(best, std::sqrt(m.m[c][0] * m.m[c][0] + m.m[c][1] * m.m[c][1] + m.m[c][2] * m.m[c][2]));
  return best;
}

void normalMatrix(const Mat4& m, float out[9]) {
  Mat4 inv = m.inverse();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.m[r][c];
}

struct SpriteInstance {
  float x, y, z, size;
  float r, g, b, a;
};

}  // namespace

struct Renderer::Programs {
  GLuint mesh = 0, sprite = 0;
  struct {
    GLint model, normal, viewProj, color, emission, rim, unlit, toLight, lightColor, ambient, cameraPos, fog, fogRange;
  } m{};
  struct {
    GLint viewProj, right, up, mode, cameraPos, sprite, additive, fog, fogRange;
  } s{};
};

// Where the 3D pass draws when it is scaled or anti-aliased; the window's framebuffer otherwise.
struct Renderer::Target {
  int width = 0, height = 0, samples = 0;
  GLuint fbo = 0, color = 0, depth = 0;      // drawn into (multisampled when samples > 0)
  GLuint resolveFbo = 0, resolveColor = 0;   // multisampled and scaled: resolved here first
  void release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    GLuint rbs[3] = {color, depth, resolveColor};
    for (GLuint rb : rbs)
      if (rb) glDeleteRenderbuffers(1, &rb);
    *this = Target{};
  }
};

Renderer::Renderer(Engine& engine) : engine_(engine), target_(std::make_unique<Target>()) {
  engine.addSystem(FramePhase::Render, this);
}

Renderer::~Renderer() {
  engine_.removeSystem(this);
  releaseGl();
}

void Renderer::releaseGl() {
  if (!ready_) return;
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
  }
  meshes_.clear();
  target_->release();
  if (programs_) {
    glDeleteProgram(programs_->mesh);
    glDeleteProgram(programs_->sprite);
  }
  glDeleteVertexArrays(1, &quadVao_);
  glDeleteBuffers(1, &quadVbo_);
  glDeleteBuffers(1, &instanceVbo_);
  ready_ = false;
}

bool Renderer::initGl(std::string& error) {
#ifdef FH_GLES
  if (epoxy_gl_version() < 30) {
#else
  if (epoxy_gl_version() < 33) {
#endif
    error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  programs_ = std::make_unique<Programs>();
  auto& p = *programs_;
  p.mesh = shaders::buildProgram(shaders::kMeshVertex, shaders::kMeshFragment, error);
  if (!p.mesh) return false;
  p.sprite = shaders::buildProgram(shaders::kSpriteVertex, shaders::kSpriteFragment, error);
  if (!p.sprite) return false;
  auto u = [](GLuint prog, const char* name) { return glGetUniformLocation(prog, name); };
  p.m = {u(p.mesh, "uModel"),     u(p.mesh, "uNormalMatrix"), u(p.mesh, "uViewProj"),  u(p.mesh, "uColor"),
         u(p.mesh, "uEmission"),  u(p.mesh, "uRim"),          u(p.mesh, "uUnlit"),     u(p.mesh, "uToLight"),
         u(p.mesh, "uLightColor"), u(p.mesh, "uAmbient"),     u(p.mesh, "uCameraPos"), u(p.mesh, "uFog"),
         u(p.mesh, "uFogRange")};
  p.s = {u(p.sprite, "uViewProj"), u(p.sprite, "uRight"),    u(p.sprite, "uUp"),       u(p.sprite, "uMode"),
         u(p.sprite, "uCameraPos"), u(p.sprite, "uSprite"), u(p.sprite, "uAdditive"), u(p.sprite, "uFog"),
         u(p.sprite, "uFogRange")};

  // One unit quad, drawn once per sprite instance.
  const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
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
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance), nullptr);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance), reinterpret_cast<void*>(4 * sizeof(float)));
  glVertexAttribDivisor(2, 1);
  glBindVertexArray(0);

  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(err) + " while setting up the renderer";
    return false;
  }
  ready_ = true;
  log().info("renderer: {} | {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
             reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return true;
}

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

const Renderer::GpuMesh& Renderer::gpuMesh(const PrimitiveSpec& spec) {
  std::string key = spec.key();
  auto it = meshes_.find(key);
  if (it != meshes_.end()) return it->second;
  GpuMesh g;
  MeshData data = buildPrimitive(spec);
  if (ready_ && !data.vertices.empty()) {
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(sizeof(Vec3)));
    glBindVertexArray(0);
    g.vertexCount = static_cast<int>(data.vertices.size());
    g.boundsCentre = (data.boundsMin + data.boundsMax) * 0.5f;
    g.boundsRadius = (data.boundsMax - data.boundsMin).length() * 0.5f;
  }
  return meshes_.emplace(key, g).first->second;
}

void Renderer::step(Engine&, float) {
  if (!ready_) return;
  render();
}

void Renderer::render() {
  stats_ = RenderStats{};
  const int width = Screen::width(), height = Screen::height();
  const QualityPreset& q = RenderSettings::current().quality();
  int sw = std::max(1, static_cast<int>(static_cast<float>(width) * q.resolutionScale));
  int sh = std::max(1, static_cast<int>(static_cast<float>(height) * q.resolutionScale));
  int samples = q.msaaSamples;
  if (samples > 0) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
  }
  bool direct = sw == width && sh == height && samples <= 1;
  Target& t = *target_;
  if (direct) {
    if (t.fbo) t.release();
  } else if (t.width != sw || t.height != sh || t.samples != samples || !t.fbo) {
    t.release();
    t.width = sw;
    t.height = sh;
    t.samples = samples;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sw, sh);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, sw, sh);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (samples > 0 && (sw != width || sh != height)) {
      glGenFramebuffers(1, &t.resolveFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, t.resolveFbo);
      glGenRenderbuffers(1, &t.resolveColor);
      glBindRenderbuffer(GL_RENDERBUFFER, t.resolveColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sw, sh);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.resolveColor);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log().error("renderer: the off-screen target {}x{} ({} samples) is not usable; drawing directly", sw, sh, samples);
      t.release();
      direct = true;
    }
  }

  glBindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : t.fbo);
  int vw = direct ? width : sw, vh = direct ? height : sh;
  glViewport(0, 0, vw, vh);
  glDepthMask(GL_TRUE);
  auto cams = Camera::allCameras();
  if (cams.empty()) {
    glClearColor(0.05f, 0.05f, 0.07f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* cam : cams) drawCamera(*cam, vw, vh);

  if (!direct) {
    GLuint src = t.fbo;
    if (t.resolveFbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.resolveFbo);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      src = t.resolveFbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      sw == width && sh == height ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  glViewport(0, 0, width, height);
  if (!overlays_.empty()) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    runOverlays();
  }

  if (!screenshots_.empty()) {
    auto files = std::move(screenshots_);
    screenshots_.clear();
    for (auto& f : files) writeScreenshot(f, width, height);
  }
  drawnFrame_ = engine_.frameCount();
}

void Renderer::drawCamera(Camera& cam, int width, int height) {
  auto& settings = RenderSettings::current();
  auto& p = *programs_;
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  Mat4 view = cam.viewMatrix();
  Mat4 viewProj = cam.projectionMatrix(aspect) * view;
  Vec3 camPos = cam.transform().position();
  Vec3 camForward = cam.transform().forward();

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
  Vec3 toLight = -settings.lightDirection.normalized();
  glUniform3f(p.m.toLight, toLight.x, toLight.y, toLight.z);
  float li = settings.lightIntensity;
  glUniform3f(p.m.lightColor, settings.lightColor.r * li, settings.lightColor.g * li, settings.lightColor.b * li);
  glUniform3f(p.m.ambient, settings.ambientColor.r, settings.ambientColor.g, settings.ambientColor.b);
  glUniform3f(p.m.cameraPos, camPos.x, camPos.y, camPos.z);
  glUniform4f(p.m.fog, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b, settings.fog ? 1.0f : 0.0f);
  glUniform2f(p.m.fogRange, settings.fogStart, settings.fogEnd);

  struct Item {
    const GpuMesh* mesh;
    Mat4 model;
    Color color;
    const Material* material;
    float depth;
  };
  std::vector<Item> blended;
  std::vector<std::shared_ptr<Material>> keep;  // materials alive until drawn
  GLuint boundVao = 0;
  auto draw = [&](const Item& it) {
    float nm[9];
    normalMatrix(it.model, nm);
    glUniformMatrix4fv(p.m.model, 1, GL_FALSE, it.model.data());
    glUniformMatrix3fv(p.m.normal, 1, GL_FALSE, nm);
    glUniform4f(p.m.color, it.color.r, it.color.g, it.color.b, it.color.a);
    const Material& m = *it.material;
    glUniform3f(p.m.emission, m.emission.r, m.emission.g, m.emission.b);
    glUniform4f(p.m.rim, m.rimColor.r, m.rimColor.g, m.rimColor.b, m.rim);
    glUniform1f(p.m.unlit, m.unlit ? 1.0f : 0.0f);
    if (boundVao != it.mesh->vao) {
      glBindVertexArray(it.mesh->vao);
      boundVao = it.mesh->vao;
    }
    glDrawArrays(GL_TRIANGLES, 0, it.mesh->vertexCount);
    ++stats_.drawCalls;
    stats_.triangles += it.mesh->vertexCount / 3;
  };

  const Frustum frustum(viewProj);
  for (MeshRenderer* r : MeshRenderer::all()) {
    if (!r->mesh.valid() || !cam.sees(r->gameObject().layer())) continue;
    const GpuMesh& g = gpuMesh(r->mesh);
    if (!g.vao) continue;
    Mat4 model = r->transform().localToWorldMatrix();
    if (!frustum.seesSphere(model.transformPoint(g.boundsCentre), g.boundsRadius * maxAxisScale(model))) {
      ++stats_.culled;
      continue;
    }
    auto mat = r->effectiveMaterial();
    Item it{&g, model, r->effectiveColor(), mat.get(), 0};
    if (mat->blended() || it.color.a < 0.999f) {
      Vec3 pos{it.model.m[3][0], it.model.m[3][1], it.model.m[3][2]};
      it.depth = dot(pos - camPos, camForward);
      keep.push_back(std::move(mat));
      blended.push_back(it);
    } else {
      draw(it);
    }
  }

  // Blob shadows: dark soft discs on the floor, over the opaque pass.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  std::vector<SpriteInstance> inst;
  const bool blobShadows = RenderSettings::current().quality().blobShadows;
  for (BlobShadow* b : BlobShadow::all()) {
    if (!blobShadows || !cam.sees(b->gameObject().layer())) continue;
    Vec3 c = b->transform().position() + b->offset;
    float size = 2 * b->radius * std::fabs(b->transform().lossyScale().x);
    inst.push_back({c.x, c.y, c.z, size, 0.02f, 0.02f, 0.06f, b->opacity});
  }
  auto drawSprites = [&](float mode, int sprite, bool additive) {
    if (inst.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inst.size() * sizeof(SpriteInstance)), inst.data(), GL_STREAM_DRAW);
    glUniform1f(p.s.mode, mode);
    glUniform1f(p.s.sprite, static_cast<float>(sprite));
    glUniform1f(p.s.additive, additive ? 1.0f : 0.0f);
    if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(inst.size()));
    ++stats_.drawCalls;
  };
  auto useSprites = [&]() {
    glUseProgram(p.sprite);
    glBindVertexArray(quadVao_);
    boundVao = quadVao_;
    glUniformMatrix4fv(p.s.viewProj, 1, GL_FALSE, viewProj.data());
    Vec3 right = cam.transform().right(), up = cam.transform().up();
    glUniform3f(p.s.right, right.x, right.y, right.z);
    glUniform3f(p.s.up, up.x, up.y, up.z);
    glUniform3f(p.s.cameraPos, camPos.x, camPos.y, camPos.z);
    glUniform4f(p.s.fog, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b, settings.fog ? 1.0f : 0.0f);
    glUniform2f(p.s.fogRange, settings.fogStart, settings.fogEnd);
  };
  if (!inst.empty()) {
    glDisable(GL_CULL_FACE);
    useSprites();
    drawSprites(1, 3, false);
    glEnable(GL_CULL_FACE);
  }

  // Blended meshes, far to near.
  if (!blended.empty()) {
    std::stable_sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
    glUseProgram(p.mesh);
    for (auto& it : blended) {
      if (it.material->additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      draw(it);
    }
  }

  // Particles, far systems first.
  std::vector<std::pair<float, ParticleSystem*>> systems;
  for (ParticleSystem* s : ParticleSystem::all())
    if (s->particleCount() > 0 && cam.sees(s->gameObject().layer()))
      systems.push_back({dot(s->transform().position() - camPos, camForward), s});
  if (!systems.empty()) {
    std::stable_sort(systems.begin(), systems.end(), [](auto& a, auto& b) { return a.first > b.first; });
    glDisable(GL_CULL_FACE);
    useSprites();
    for (auto& [d, s] : systems) {
      inst.clear();
      Mat4 toWorld = s->worldSpace ? Mat4{} : s->transform().localToWorldMatrix();
      float scale = s->worldSpace ? 1.0f : std::fabs(s->transform().lossyScale().x);
      for (const Particle& pt : s->particles()) {
        float k = std::clamp(pt.age / pt.life, 0.0f, 1.0f);
        Vec3 pos = s->worldSpace ? pt.position : toWorld.transformPoint(pt.position);
        float size = pt.size * (1 + (s->endSize - 1) * k) * scale;
        const Color &a = pt.startColor, &b = pt.endColor;
        inst.push_back({pos.x, pos.y, pos.z, size, a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
                        a.a + (b.a - a.a) * k});
      }
      stats_.particles += static_cast<int>(inst.size());
      drawSprites(0, s->spriteIndex(), s->additive && !s->placeholder());
    }
    glEnable(GL_CULL_FACE);
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

bool Renderer::writeScreenshot(const std::string& file, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) {
    log().error("screenshot {}: {}", file, SDL_GetError());
    return false;
  }
  // GL rows run bottom to top; PNG rows top to bottom.
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<unsigned char*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch),
                pixels.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 3,
                static_cast<size_t>(width) * 3);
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
