#pragma once
// Sprite atlases "Atlas/<name>": JSON descriptions of vector shapes and glyphs, rasterized on the
// CPU into one premultiplied RGBA texture when the atlas loads (format: engine/ui/README.md).
// A sprite that is broken or missing shows as a magenta placeholder, with one log error naming the
// atlas and the sprite.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace fh {

struct Sprite {
  std::string name;
  Vec2 size;                // native size in UI units
  Vec4 border;              // nine-slice insets in units: left (x), top (y), right (z), bottom (w)
  int px = 0, py = 0, pw = 0, ph = 0;  // place in the texture, pixels
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  bool placeholder = false;
  bool sliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

class Atlas {
public:
  // Builds an atlas from its JSON text; errors are logged naming `path` and the sprite, and leave
  // that sprite a placeholder. Never fails: a broken file gives an atlas of placeholders.
  static std::shared_ptr<Atlas> fromJson(const std::string& text, const std::string& path);
  // The resource "Atlas/<name>" (cached); none when the file is missing (logged unless quiet).
  static std::shared_ptr<Atlas> load(const std::string& path, bool logMissing = true);
  // A one-sprite magenta atlas for images whose atlas cannot be loaded.
  static std::shared_ptr<Atlas> placeholderAtlas();

  // Pre-rasterised form (tools/atlasbake writes one per shipped atlas into the generated
  // resources, "Atlas/<name>.atlas"; load() prefers it). It records the description it was made
  // from: fromBaked gives none for any other text, or for a damaged file.
  static constexpr const char* kBakedExtension = ".atlas";
  std::string baked(const std::string& sourceText) const;
  static std::shared_ptr<Atlas> fromBaked(const std::string& bakedBytes, const std::string& sourceText,
                                          const std::string& path);
  // The same from a file, whose texels are only read when first asked for.
  static std::shared_ptr<Atlas> fromBakedFile(const std::filesystem::path& file, const std::string& sourceText,
                                              const std::string& path);
  // The errors logged while the atlas was rasterised (logged again when loaded pre-rasterised).
  const std::vector<std::string>& problems() const { return problems_; }

  const std::string& path() const { return path_; }
  // The sprite of that name; when missing, the placeholder (and one log error per name).
  const Sprite& sprite(const std::string& name) const;
  const Sprite* find(const std::string& name) const;
  const Sprite& placeholder() const { return placeholder_; }
  bool has(const std::string& name) const { return find(name) != nullptr; }
  std::vector<std::string> spriteNames() const;
  bool broken() const { return broken_; }
  // Distinct for every atlas built in this process (GL textures are keyed on it).
  unsigned serial() const { return serial_; }

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const;  // premultiplied RGBA, rows top-down
  // Frees the texels held in memory when they can be read again from the pre-rasterised file
  // (once a texture holds them); the next pixels() reads them again. No effect otherwise.
  void releasePixels() const;
  // RGBA of one texel (premultiplied), for tests.
  Color texel(int x, int y) const;
  // Mean colour of a sprite, straight alpha, over its covered texels; for tests and tools.
  Color meanColour(const std::string& name) const;

private:
  std::string path_;
  int width_ = 0, height_ = 0;
  mutable std::vector<uint8_t> pixels_;
  struct PendingTexels {
    std::filesystem::path file;
    size_t offset = 0;
  };
  mutable std::optional<PendingTexels> pendingTexels_;  // a pre-rasterised file's, not read yet
  std::optional<PendingTexels> texelFile_;              // where a pre-rasterised atlas reads them
  static std::shared_ptr<Atlas> fromBakedHead(const std::string& prefixAndHead, uint64_t texelBytes,
                                              const std::string& sourceText, const std::string& path);
  std::unordered_map<std::string, Sprite> sprites_;
  Sprite placeholder_;
  bool broken_ = false;
  unsigned serial_ = 0;
  std::vector<std::string> problems_;
  void report(std::string problem);
  mutable std::set<std::string> reported_;
  mutable std::mutex reportMutex_;
  friend struct AtlasBuilder;
};

// A sprite chosen in a template or by code: "Atlas/main:btn_green" or {"atlas": "Atlas/main",
// "sprite": "btn_green"}.
struct SpriteRef {
  std::string atlas;
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const SpriteRef&) const = default;
  static SpriteRef parse(const std::string& text);  // "Atlas/x:name"
  std::string text() const { return atlas + ":" + name; }
};

template <>
struct FieldCodec<SpriteRef> {
  static bool fromJson(const nlohmann::json& j, SpriteRef& out, FieldContext&, std::string& err);
  static Value toValue(const SpriteRef& s) { return Value(s.empty() ? std::string() : s.text()); }
};

// CPU rasterizer of the shapes (exposed for tests and the atlas builder).
namespace raster {

// A premultiplied RGBA canvas of floats.
struct Canvas {
  int w = 0, h = 0;
  float scale = 1;  // pixels per unit of the shape coordinates
  std::vector<float> rgba;
  Canvas(int w_, int h_, float s) : w(w_), h(h_), scale(s), rgba(static_cast<size_t>(w_) * h_ * 4, 0.0f) {}
  Color at(int x, int y) const;  // straight alpha
};

// Draws one shape description (a JSON object) onto the canvas; false with a message when the
// description is not valid.
bool drawShape(Canvas& c, const nlohmann::json& shape, std::string& error);

}  // namespace raster

}  // namespace fh
