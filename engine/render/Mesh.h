#pragma once
// Meshes built from primitives. Every mesh is flat shaded (one normal per face, no shared
// vertices) for the low-poly look, and centred on its object's origin.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace fh {

enum class PrimitiveType { None, Box, Sphere, Capsule, Cylinder, Cone, Plane, Torus, Wedge };

// A primitive with its parameters. Unused parameters keep their defaults.
struct PrimitiveSpec {
  PrimitiveType type = PrimitiveType::None;
  Vec3 size{1, 1, 1};   // box, wedge: x, y, z; plane: x, z
  float radius = 0.5f;  // sphere, capsule, cylinder, cone; torus: ring radius
  float height = 1;     // capsule (total, caps included), cylinder, cone
  float tube = 0.2f;    // torus: tube radius
  int segments = 12;    // around the y axis (sphere, capsule, cylinder, cone, torus)
  int rings = 8;        // sphere: from pole to pole; capsule: per cap; torus: around the tube

  bool valid() const { return type != PrimitiveType::None; }
  // Canonical text of type and parameters: meshes are cached by it.
  std::string key() const;
};

const char* primitiveName(PrimitiveType t);
bool primitiveFromName(const std::string& name, PrimitiveType& out);

// Reads {"primitive": "box", "size": [1, 2, 1], ...} (or a bare "box"): the parameters are keys of
// the same object. False with a message in err on an unknown primitive or a bad parameter.
bool parsePrimitive(const nlohmann::json& j, PrimitiveSpec& out, std::string& err);

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;  // triangle list, three vertices per face
  Vec3 boundsMin, boundsMax;
  size_t triangleCount() const { return vertices.size() / 3; }
};

// The triangles of a primitive. Each triangle's normal is its face normal and points outwards;
// the winding is clockwise seen from outside (the renderer's front faces).
MeshData buildPrimitive(const PrimitiveSpec& spec);

}  // namespace fh
