#pragma once
// Helpers of the render tests.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/render/Mesh.h"

namespace fh::test {

// A primitive from its template JSON ({"primitive": "box", "size": [...]}); a parse failure fails the test.
inline PrimitiveSpec primitive(const std::string& json) {
  PrimitiveSpec s;
  std::string err;
  EXPECT_TRUE(parsePrimitive(nlohmann::json::parse(json), s, err)) << json << ": " << err;
  return s;
}

}  // namespace fh::test
