#pragma once
// The UI's drawing as data: textured, coloured quads in window pixels (origin top-left), grouped
// into commands by texture and clip rectangle. Built on the CPU every frame; the GL side only
// uploads and draws it, so layout and drawing can be checked without a GL context.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/UiSpace.h"

namespace fh {

// Which texture a quad samples: a sprite atlas, a page of the glyph cache, or none (a plain
// colour, drawn without sampling: on software GL a third of the cost a pixel).
struct UiTexture {
  enum class Kind : uint8_t { Plain, GlyphPage, Atlas };
  Kind kind = Kind::Plain;
  const void* key = nullptr;  // the Atlas, or the glyph page
  int width = 0, height = 0;  // texels
  bool operator==(const UiTexture&) const = default;
};

struct UiVertex {
  float x, y;      // window pixels
  float u, v;
  uint32_t rgba;   // premultiplied, R in the lowest byte
};

struct UiDrawCommand {
  UiTexture texture;
  // Every quad shows its texels one to one on whole pixels (unscaled sprites and glyphs): drawn
  // with nearest sampling, which gives the same picture for far less work on software GL.
  bool pixelExact = false;
  bool clipped = false;
  UiRect clip;          // window pixels, top-left origin (x, y is the upper-left corner)
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

// Colour premultiplied by its alpha, packed for the vertex stream.
uint32_t packPremultiplied(Color c);

class UiBatch {
public:
  void clear();
  // A quad from four canvas-space corners (lower-left, upper-left, upper-right, lower-right) and
  // its texture coordinates (u0, v0 at the upper-left). A textured quad that is axis-aligned and
  // exactly as many pixels as texels is moved onto whole pixels (at most half a pixel).
  void quad(const UiTexture& tex, const Vec2 corners[4], float u0, float v0, float u1, float v1, uint32_t rgba);
  // A plain-colour quad.
  void quad(const Vec2 corners[4], uint32_t rgba) { quad(UiTexture{}, corners, 0, 0, 0, 0, rgba); }
  // Clip in canvas units for the quads that follow (none: unclipped).
  void setClip(const UiRect* canvasClip);
  // Skips a quad whose canvas-space bounds lie outside the current clip.
  bool culled(const Vec2 corners[4]) const;

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<UiDrawCommand>& commands() const { return commands_; }
  size_t quadCount() const { return vertices_.size() / 4; }

  // Canvas-to-window mapping for this frame.
  void setViewport(float scale, Vec2 windowSize) { scale_ = scale, half_ = windowSize * 0.5f; }

private:
  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<UiDrawCommand> commands_;
  bool clipped_ = false;
  UiRect clipCanvas_;
  UiRect clipWindow_;
  float scale_ = 1;
  Vec2 half_{};
};

}  // namespace fh
