#pragma once
// JSON text for reviewers: a value goes on one line when it fits, otherwise one member a line.
#include <string>

#include <nlohmann/json.hpp>

namespace fh::mapbuild {

using Json = nlohmann::ordered_json;

// Numbers are written in their shortest round-trip form; -0 is written 0.
std::string compactJson(const Json& v);
std::string prettyJson(const Json& v, int indent = 0, int width = 160);
// Rounds to 1/1000 so the text stays short and stable.
double round3(double v);

}  // namespace fh::mapbuild
