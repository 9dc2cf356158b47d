#pragma once
// Meshes built from primitives. Every mesh is flat shaded (one normal per face, no shared
// vertices) for the low-poly look, and centred on its object's origin.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // Canonical text of type and parameters (shown by field reads and messages).
  std::string key() const;
  bool operator==(const PrimitiveSpec&) const = default;
};

struct PrimitiveSpecHash {
  size_t operator()(const PrimitiveSpec& s) const;
};

// The mesh a primitive is drawn with and the scale that stretches it to the primitive's size:
// boxes, wedges and planes of every size share the unit one, spheres, cylinders and cones one per
// tessellation (a scaled flat-shaded mesh has exactly the faces of the sized one). Capsules and
// tori keep their own mesh (scale 1): their shape depends on the ratio of their sizes.
PrimitiveSpec unitPrimitive(const PrimitiveSpec& spec, Vec3& scale);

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

// The same sphere or capsule with half the segments and rings (at least 6 segments, and 3 rings
// for a sphere, 1 per cap for a capsule); other primitives unchanged. The renderer draws it when the
// shape is so small on screen that its facets would be narrower than two pixels.
PrimitiveSpec coarserPrimitive(const PrimitiveSpec& spec);

// Appends a triangle list as shared vertices plus indices (`base` is added to every index): the
// two triangles of a flat quad share two of their corners, so a third fewer vertices are shaded.
// V is compared byte for byte.
template <class V>
void appendIndexed(const std::vector<V>& triangles, std::vector<V>& vertices, std::vector<uint32_t>& indices, uint32_t base);

}  // namespace fh

namespace fh {

template <class V>
void appendIndexed(const std::vector<V>& triangles, std::vector<V>& vertices, std::vector<uint32_t>& indices, uint32_t base) {
  std::unordered_map<std::string_view, uint32_t> seen;
  seen.reserve(triangles.size());
  const size_t first = vertices.size();
  vertices.reserve(first + triangles.size());
  indices.reserve(indices.size() + triangles.size());
  for (const V& v : triangles) {
    std::string_view bytes(reinterpret_cast<const char*>(&v), sizeof(V));
    auto [it, added] = seen.emplace(bytes, static_cast<uint32_t>(vertices.size() - first));
    if (added) vertices.push_back(v);
    indices.push_back(base + it->second);
  }
}

}  // namespace fh
