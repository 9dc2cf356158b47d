#pragma once
// Materials: JSON files "Materials/<name>". A material gives a renderer its colour (or, for the
// parts of a model, the colour of their palette slot), emission, transparency and rim light.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace fh {

struct Material {
  std::string path;                 // resource path, "" for built-in materials
  Color color{0.8f, 0.8f, 0.8f, 1};  // parts without a slot, and slots beyond the palette
  std::vector<Color> palette;        // the colours a model's parts take by slot number
  Color emission{0, 0, 0, 1};        // added to the lit colour (rgb)
  float alpha = 1;                   // multiplies every colour's alpha
  bool transparent = false;          // drawn in the blended pass (implied by alpha < 1)
  Color rimColor{1, 1, 1, 1};
  float rim = 0.25f;                 // strength of the soft edge light
  bool unlit = false;                // colour as is, no light or rim (fog still applies)
  bool additive = false;             // particles: add light instead of blending over
  bool placeholder = false;          // stands in for a broken or missing file

  Color slotColor(int slot) const;   // palette[slot], or color
  bool blended() const { return transparent || alpha < 0.999f || additive; }

  // Parses material text; on bad input logs one error naming `file` and returns the placeholder.
  static std::shared_ptr<Material> parse(const std::string& text, const std::string& file);
  // "Materials/<name>", cached; a missing or broken file gives the placeholder (logged once per load).
  static std::shared_ptr<Material> load(const std::string& path);
  // The magenta stand-in for anything that failed to load.
  static std::shared_ptr<Material> placeholderMaterial();
  static void clearCache();  // forget loaded materials (tests, resource roots changed)
  // Light grey, used by renderers that find no material.
  static std::shared_ptr<Material> defaultMaterial();
};

}  // namespace fh
