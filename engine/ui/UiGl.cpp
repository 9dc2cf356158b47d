// The GL side of the UI: uploads the textures the batch samples and draws its commands. Everything
// else (layout, presses, the batch itself) runs without a GL context.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Shaders.h"
#include "engine/ui/Atlas.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiSystem.h"

namespace fh {

namespace {

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// Plain-colour quads: no texture to sample.
const char* kUiPlainFragment = R"(
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";


}  // namespace

struct UiSystem::Gl {
  bool failed = false;
  GLuint program = 0, plainProgram = 0, vao = 0, vbo = 0, ebo = 0;
  GLuint linear = 0, nearest = 0;  // samplers: scaled quads, and quads shown texel for pixel
  GLint viewport = -1, plainViewport = -1, tex = -1;
  struct Texture {
    GLuint id = 0;
    unsigned version = 0;
    long lastUsed = 0;
  };
  std::unordered_map<const void*, Texture> atlases;
  std::unordered_map<const void*, Texture> pages;
  std::vector<UiVertex> uploadedVertices;  // what the buffers hold: an unchanged frame is not sent again
  std::vector<uint32_t> uploadedIndices;

  bool init() {
    std::string error;
    program = shaders::buildProgram(kUiVertex, kUiFragment, error);
    if (!program) {
      log().error("UI shader: {}", error);
      return false;
    }
    viewport = glGetUniformLocation(program, "uViewport");
    tex = glGetUniformLocation(program, "uTex");
    plainProgram = shaders::buildProgram(kUiVertex, kUiPlainFragment, error);
    if (!plainProgram) {
      log().error("UI shader: {}", error);
      return false;
    }
    plainViewport = glGetUniformLocation(plainProgram, "uViewport");
    glGenSamplers(1, &linear);
    glGenSamplers(1, &nearest);
    for (GLuint s : {linear, nearest}) {
      GLint filter = s == linear ? GL_LINEAR : GL_NEAREST;
      glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
      glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
      glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, rgba)));
    glBindVertexArray(0);
    return true;
  }

  // A new bound texture, filtered linearly and clamped at its edges.
  static GLuint newLinearClampedTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
  }

  static GLuint makeTexture(int w, int h, const uint8_t* pixels) {
    const GLuint id = newLinearClampedTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return id;
  }

  // One byte of coverage a texel, read as white premultiplied by it: (c, c, c, c).
  static GLuint makeCoverageTexture(int w, int h, const uint8_t* pixels) {
    const GLuint id = newLinearClampedTexture();
    for (GLenum c : {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A})
      glTexParameteri(GL_TEXTURE_2D, c, GL_RED);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    return id;
  }

  GLuint texture(const UiTexture& t, long frame) {
    if (t.kind == UiTexture::Kind::Atlas) {
      const auto* a = static_cast<const Atlas*>(t.key);
      Texture& e = atlases[t.key];
      // The same address may belong to a newer atlas: its serial tells.
      if (!e.id || e.version != a->serial()) {
        if (e.id) glDeleteTextures(1, &e.id);
        e.id = makeTexture(a->width(), a->height(), a->pixels().data());
        e.version = a->serial();
        // The texture holds them now; a pre-rasterised atlas reads them again if ever needed.
        a->releasePixels();
      }
      e.lastUsed = frame;
      return e.id;
    }
    auto* p = static_cast<GlyphPage*>(const_cast<void*>(t.key));
    Texture& e = pages[t.key];
    if (!e.id) {
      e.id = makeCoverageTexture(GlyphPage::kSize, GlyphPage::kSize, p->coverage.data());
      p->dirtyMin = p->dirtyMax = 0;
    } else if (p->dirtyMax > p->dirtyMin) {
      glBindTexture(GL_TEXTURE_2D, e.id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, p->dirtyMin, GlyphPage::kSize, p->dirtyMax - p->dirtyMin, GL_RED,
                      GL_UNSIGNED_BYTE, &p->coverage[static_cast<size_t>(p->dirtyMin) * GlyphPage::kSize]);
      p->dirtyMin = p->dirtyMax = 0;
    }
    return e.id;
  }

  void release() {
    if (!SDL_GL_GetCurrentContext()) return;  // the context is gone, and its objects with it
    for (auto& [k, t] : atlases) glDeleteTextures(1, &t.id);
    for (auto& [k, t] : pages) glDeleteTextures(1, &t.id);
    if (program) glDeleteProgram(program);
    if (plainProgram) glDeleteProgram(plainProgram);
    if (linear) glDeleteSamplers(1, &linear);
    if (nearest) glDeleteSamplers(1, &nearest);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ebo) glDeleteBuffers(1, &ebo);
  }
};

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
  engine.service<Input>();  // presses are routed right after the input service has read them
  engine.addSystem(FramePhase::Input, this);
  registerOverlay();  // drawn from the first picture on (none yet when headless: again in step)
}

UiSystem::~UiSystem() {
  engine_.removeSystem(this);
  if (overlayId_)
    if (auto* r = engine_.findService<Renderer>()) r->removeOverlay(overlayId_);
  if (gl_) gl_->release();
}

void UiSystem::registerOverlay() {
  auto* r = engine_.findService<Renderer>();
  if (!r || !r->ready()) return;
  overlayId_ = r->addOverlay([this] { draw(); }, 100, "UI");
}

void UiSystem::draw() {
  if (!gl_) {
    gl_ = std::make_unique<Gl>();
    if (!gl_->init()) gl_->failed = true;
  }
  if (gl_->failed) return;
  buildBatch(batch_);
  drawCalls_ = 0;
  if (batch_.commands().empty()) return;
  const int w = Screen::width(), h = Screen::height();
  Gl& g = *gl_;
  long frame = engine_.frameCount();
  glUseProgram(g.plainProgram);
  glUniform2f(g.plainViewport, static_cast<float>(w), static_cast<float>(h));
  glUseProgram(g.program);
  glUniform2f(g.viewport, static_cast<float>(w), static_cast<float>(h));
  glUniform1i(g.tex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(g.vao);
  // Most frames change a few numbers; a frame like the last one is not sent again. When it is,
  // the buffers get fresh storage (the last frame may still be drawing from the old).
  const auto& vertices = batch_.vertices();
  const auto& indices = batch_.indices();
  auto same = [](const auto& a, const auto& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
  };
  if (!same(vertices, g.uploadedVertices)) {
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data(), GL_STREAM_DRAW);
    g.uploadedVertices = vertices;
  }
  if (!same(indices, g.uploadedIndices)) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STREAM_DRAW);
    g.uploadedIndices = indices;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied colours
  bool scissor = false, plainBound = false;
  for (const UiDrawCommand& c : batch_.commands()) {
    if (c.clipped) {
      if (!scissor) glEnable(GL_SCISSOR_TEST), scissor = true;
      int x0 = static_cast<int>(std::floor(c.clip.x)), y0 = static_cast<int>(std::floor(c.clip.y));
      int x1 = static_cast<int>(std::ceil(c.clip.xMax())), y1 = static_cast<int>(std::ceil(c.clip.yMax()));
      glScissor(x0, h - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    bool plain = c.texture.kind == UiTexture::Kind::Plain;
    if (plain != plainBound) {
      glUseProgram(plain ? g.plainProgram : g.program);
      plainBound = plain;
    }
    if (!plain) {
      glBindTexture(GL_TEXTURE_2D, g.texture(c.texture, frame));
      glBindSampler(0, c.pixelExact ? g.nearest : g.linear);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
    ++drawCalls_;
  }
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glBindSampler(0, 0);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(0);
  // Atlas textures nobody drew for a minute are released.
  for (auto it = g.atlases.begin(); it != g.atlases.end();) {
    if (frame - it->second.lastUsed > 3600) {
      glDeleteTextures(1, &it->second.id);
      it = g.atlases.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace fh
