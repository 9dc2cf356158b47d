// Sound recipes: JSON descriptions of effects (layers in seconds) and music (tracks of notes in beats).
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "Synth.h"

namespace fh::sfx {

// Message names the key path inside the recipe, e.g. "tracks[1].pattern: bad note 'H4'".
class RecipeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Sound parseRecipe(const nlohmann::json& recipe);

// Reads and parses a recipe file; errors are prefixed with the file path.
Sound loadRecipe(const std::string& path);

}  // namespace fh::sfx
