#pragma once
// The one way the program reads JSON text: tables, templates, models, clips, controllers,
// atlases, materials, particle presets, sound recipes and network messages all go through
// parseJson. Text nested deeper than a fixed limit is refused before it is turned into values
// (deep values overflow the stack where they are copied, compared or printed), and every
// failure says where in the text it is.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fh {

// Arrays and objects nested deeper than this are refused. The deepest shipped file (a hero
// template) nests 14 levels.
inline constexpr int kJsonMaxDepth = 128;

enum class JsonError {
  None,
  Syntax,   // not JSON (or a number out of range)
  TooDeep,  // arrays and objects nested deeper than the limit
};

template <class Json>
struct BasicJsonParse {
  Json value;  // null unless error is None
  JsonError error = JsonError::None;
  // "line L, column C: what is wrong"; empty on success. Never quotes more than a short
  // excerpt of the text.
  std::string message;
  explicit operator bool() const { return error == JsonError::None; }
};

using JsonParse = BasicJsonParse<nlohmann::json>;

JsonParse parseJson(std::string_view text, int maxDepth = kJsonMaxDepth);
// The same, keeping the members of objects in file order (tools that rewrite files).
BasicJsonParse<nlohmann::ordered_json> parseOrderedJson(std::string_view text, int maxDepth = kJsonMaxDepth);

// A value for an error message: its JSON text when short, otherwise the first maxChars of it
// followed by "...". Never serialises more of a large value than it shows.
std::string jsonExcerpt(const nlohmann::json& value, size_t maxChars = 40);
// The same for a text taken from a file (a name, a key): cut to maxChars with "...".
std::string textExcerpt(std::string_view text, size_t maxChars = 60);

}  // namespace fh
