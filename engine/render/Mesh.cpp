/*
 * Turns descriptions of simple solids into triangle meshes. parsePrimitive checks JSON and yields
 * a spec, buildPrimitive makes the vertices and bounds from it, and the key and hash identify it
 * for lookups. unitPrimitive and coarserPrimitive derive other specs, so that sizes can share one
 * mesh or a cheaper one can stand in. The shape functions pass their corners to Builder, which
 * settles winding and normals from a point inside the solid. The result is a plain list with three
 * vertices to a triangle, none of them shared.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace fh {

namespace {

struct NamedPrimitive {
  const char* name;
  PrimitiveType type;
};
// Serves lookups both ways. The names are also what JSON files write, so renaming one breaks the
// files that use it.
constexpr NamedPrimitive kPrimitives[] = {
    {"box", PrimitiveType::Box},           {"sphere", PrimitiveType::Sphere}, {"capsule", PrimitiveType::Capsule},
    {"cylinder", PrimitiveType::Cylinder}, {"cone", PrimitiveType::Cone},     {"plane", PrimitiveType::Plane},
    {"torus", PrimitiveType::Torus},       {"wedge", PrimitiveType::Wedge},
};

// Appends to a mesh it does not own, which must outlive it. Corners may be given in either
// direction round a face, but in order along its edge.
class Builder {
public:
  explicit Builder(MeshData& m) : m_(m) {}
  // Adds a triangle facing away from `inside` (the winding follows the normal).
  void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
    Vec3 n = cross(b - a, c - a);
    if (n.lengthSquared() < 1e-14f) return;  // degenerate (a pole of a lathe)
    n = n.normalized();
    Vec3 centroid = (a + b + c) / 3.0f;
    // The normal points inwards, so swapping two corners turns the winding round and the normal is
    // negated to match it.
    if (dot(n, centroid - inside) < 0) {
      std::swap(b, c);
      n = -n;
    }
    m_.vertices.push_back({a, n});
    m_.vertices.push_back({b, n});
    m_.vertices.push_back({c, n});
  }
  // A flat quad's two triangles get the very same normal, so that they share two corners once
  // the mesh is indexed; a bent one (a torus) keeps one normal per triangle.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside) {
    Vec3 n1 = cross(b - a, c - a), n2 = cross(c - a, d - a);
    // The quad is split along a-c. If either half has no area, as at a cone's tip, or the halves
    // bend by more than about a quarter of a degree, tri takes them one by one and drops an empty
    // one.
    if (n1.lengthSquared() < 1e-14f || n2.lengthSquared() < 1e-14f || dot(n1.normalized(), n2.normalized()) < 0.99999f) {
      tri(a, b, c, inside);
      tri(a, c, d, inside);
      return;
    }
    Vec3 n = (n1 + n2).normalized();
    if (dot(n, (a + b + c + d) * 0.25f - inside) < 0) {
      // Swapping b and d reverses the direction but keeps the a-c diagonal, so the loop below
      // suits both cases.
      std::swap(b, d);
      n = -n;
    }
    for (Vec3 p : {a, b, c, a, c, d}) m_.vertices.push_back({p, n});
  }

private:
  MeshData& m_;
};

// Revolves a profile of (radius, y) points, top to bottom, about the y axis.
void lathe(Builder& b, const std::vector<Vec2>& profile, int segments) {
  for (int j = 0; j < segments; ++j) {
    float a0 = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
    // The last segment ends at a full turn and not at angle 0, so positions along the seam can
    // differ by rounding.
    float a1 = 2 * kPi * static_cast<float>(j + 1) / static_cast<float>(segments);
    float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
      Vec2 p = profile[i], q = profile[i + 1];
      Vec3 v00{p.x * c0, p.y, p.x * s0}, v01{p.x * c1, p.y, p.x * s1};
      Vec3 v10{q.x * c0, q.y, q.x * s0}, v11{q.x * c1, q.y, q.x * s1};
      // The origin serves as the inside point, so a profile must enclose it with every face turned
      // away from it. Where a profile radius is 0, two corners coincide and one triangle remains.
      b.quad(v00, v01, v11, v10, Vec3{});
    }
  }
}

void box(Builder& b, Vec3 s) {
  Vec3 h = s * 0.5f;
  Vec3 p[8];
  // The bits of the index choose the sides: corner 5 (binary 101) is +x, -y, +z.
  for (int i = 0; i < 8; ++i) p[i] = {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
  // Each row walks round its face, hence 0, 1, 3, 2: in the order 0, 1, 2, 3 the outline would
  // cross itself.
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (auto& f : faces) b.quad(p[f[0]], p[f[1]], p[f[2]], p[f[3]], Vec3{});
}

void wedge(Builder& b, Vec3 s) {
  // A ramp: full back face at -z, full floor, and a slope from the top of the back to the front.
  Vec3 h = s * 0.5f;
  // The centroid of the triangular side. The origin would not do: it lies on the slope itself,
  // where the inside test gives 0 and cannot tell the two directions apart.
  Vec3 inside{0, -h.y / 3, -h.z / 3};
  Vec3 lb{-h.x, -h.y, -h.z}, lt{-h.x, h.y, -h.z}, lf{-h.x, -h.y, h.z};
  Vec3 rb{h.x, -h.y, -h.z}, rt{h.x, h.y, -h.z}, rf{h.x, -h.y, h.z};
  b.tri(lb, lt, lf, inside);
  b.tri(rb, rt, rf, inside);
  b.quad(lb, rb, rt, lt, inside);  // back
  b.quad(lb, rb, rf, lf, inside);  // floor
  b.quad(lt, rt, rf, lf, inside);  // slope
}

void torus(Builder& b, float ring, float tube, int segments, int sides) {
  auto at = [&](int j, int k) {
    float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
    float t = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
    float r = ring + tube * std::cos(t);
    return Vec3{r * std::cos(a), tube * std::sin(t), r * std::sin(a)};
  };
  for (int j = 0; j < segments; ++j) {
    float mid = 2 * kPi * (static_cast<float>(j) + 0.5f) / static_cast<float>(segments);
    // The middle of the tube at this segment. The torus's own centre lies outside the tube, and
    // measuring from it would turn the faces round the hole the wrong way.
    Vec3 centre{ring * std::cos(mid), 0, ring * std::sin(mid)};
    for (int k = 0; k < sides; ++k) b.quad(at(j, k), at(j + 1, k), at(j + 1, k + 1), at(j, k + 1), centre);
  }
}

void hemisphereProfile(std::vector<Vec2>& out, float radius, float yOffset, int rings, bool top) {
  for (int i = 0; i <= rings; ++i) {
    // The angle is measured from the +y pole: the top half covers 0 to 90 degrees, the bottom 90
    // to 180. Both include the equator, and a capsule's straight side joins those two points.
    float t = (top ? 0.0f : 0.5f * kPi) + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
    out.push_back({radius * std::sin(t), yOffset + radius * std::cos(t)});
  }
}

bool positiveNumber(const nlohmann::json& j, const char* key, float& out, std::string& err) {
  if (!j.contains(key)) return true;
  // Tested after conversion to float, so a number too small for one, such as 1e-60, becomes 0 and
  // is refused.
  if (!j[key].is_number() || !(j[key].get<float>() > 0)) {
    err = std::string("\"") + key + "\" must be a number above 0";
    return false;
  }
  out = j[key].get<float>();
  return true;
}

bool count(const nlohmann::json& j, const char* key, int lo, int hi, int& out, std::string& err) {
  if (!j.contains(key)) return true;
  // Only JSON integers pass: 8 is accepted, 8.0 is not.
  if (!j[key].is_number_integer() || j[key].get<int>() < lo || j[key].get<int>() > hi) {
    err = std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  }
  out = j[key].get<int>();
  return true;
}

}  // namespace

const char* primitiveName(PrimitiveType t) {
  for (auto& p : kPrimitives)
    if (p.type == t) return p.name;
  return "none";
}

// The match is exact, including case; `out` is left alone when nothing matches.
bool primitiveFromName(const std::string& name, PrimitiveType& out) {
  for (auto& p : kPrimitives)
    if (name == p.name) {
      out = p.type;
      return true;
    }
  return false;
}

// Lists only the fields that shape the given type, with the tessellation counts after the slash: a
// capsule of radius 0.5, height 2, 16 segments and 4 rings gives "capsule:0.5,2/16,4". A new field
// that affects a shape has to be added here, or different meshes get the same key.
std::string PrimitiveSpec::key() const {
  char buf[256];
  switch (type) {
    case PrimitiveType::Box:
    case PrimitiveType::Wedge:
      std::snprintf(buf, sizeof buf, "%s:%g,%g,%g", primitiveName(type), size.x, size.y, size.z);
      break;
    case PrimitiveType::Plane:
      std::snprintf(buf, sizeof buf, "plane:%g,%g", size.x, size.z);
      break;
    case PrimitiveType::Sphere:
      std::snprintf(buf, sizeof buf, "sphere:%g/%d,%d", radius, segments, rings);
      break;
    case PrimitiveType::Capsule:
      std::snprintf(buf, sizeof buf, "capsule:%g,%g/%d,%d", radius, height, segments, rings);
      break;
    case PrimitiveType::Cylinder:
    case PrimitiveType::Cone:
      std::snprintf(buf, sizeof buf, "%s:%g,%g/%d", primitiveName(type), radius, height, segments);
      break;
    case PrimitiveType::Torus:
      std::snprintf(buf, sizeof buf, "torus:%g,%g/%d,%d", radius, tube, segments, rings);
      break;
    default:
      return "none";
  }
  return buf;
}

size_t PrimitiveSpecHash::operator()(const PrimitiveSpec& s) const {
  auto bits = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return static_cast<size_t>(u);
  };
  size_t h = static_cast<size_t>(s.type);
  // Every field counts, even one the type does not use, so boxes that differ only in `tube` hash
  // apart. Multiplying before each xor makes the order matter: sizes 1,2,3 and 3,2,1 mix
  // differently.
  for (size_t v : {bits(s.size.x), bits(s.size.y), bits(s.size.z), bits(s.radius), bits(s.height), bits(s.tube),
                   static_cast<size_t>(s.segments), static_cast<size_t>(s.rings)})
    h = h * 1000003u ^ v;
  return h;
}

// Gives the spec with default dimensions and the scale that stretches its mesh to `s`. A cylinder
// with twice the default radius and three times the default height yields (2, 3, 2). Segments and
// rings are kept, since scaling cannot change them.
PrimitiveSpec unitPrimitive(const PrimitiveSpec& s, Vec3& scale) {
  PrimitiveSpec u;
  u.type = s.type;
  scale = {1, 1, 1};
  switch (s.type) {
    case PrimitiveType::Box:
    case PrimitiveType::Wedge:
      scale = s.size;
      break;
    case PrimitiveType::Plane:
      // y stays 1 because a plane given as [x, z] has size.y 0, and a scale of 0 could not be
      // inverted.
      scale = {s.size.x, 1, s.size.z};
      break;
    case PrimitiveType::Sphere:
      u.segments = s.segments;
      u.rings = s.rings;
      scale = Vec3{1, 1, 1} * (s.radius / u.radius);
      break;
    case PrimitiveType::Cylinder:
    case PrimitiveType::Cone:
      u.segments = s.segments;
      scale = {s.radius / u.radius, s.height / u.height, s.radius / u.radius};
      break;
    default:
      // Capsules and tori keep their own mesh at scale 1: stretching one to other proportions
      // would spoil its round caps or tube.
      return s;
  }
  return u;
}

PrimitiveSpec coarserPrimitive(const PrimitiveSpec& s) {
  if (s.type != PrimitiveType::Sphere && s.type != PrimitiveType::Capsule) return s;
  PrimitiveSpec c = s;
  // Halves the detail down to a floor: a sphere of 16 segments and 8 rings becomes 8 and 4.
  c.segments = std::max(6, s.segments / 2);
  c.rings = std::max(s.type == PrimitiveType::Sphere ? 3 : 1, s.rings / 2);
  // The floor must not add detail: 4 segments would rise to 6 and are put back to 4.
  if (c.segments > s.segments) c.segments = s.segments;
  if (c.rings > s.rings) c.rings = s.rings;
  return c;
}

// Takes a bare name or an object with "primitive". Absent keys keep the spec's defaults, and `out`
// is written only on success.
bool parsePrimitive(const nlohmann::json& j, PrimitiveSpec& out, std::string& err) {
  PrimitiveSpec s;
  const nlohmann::json* name = nullptr;
  if (j.is_string()) name = &j;
  else if (j.is_object() && j.contains("primitive")) name = &j["primitive"];
  if (!name || !name->is_string()) {
    err = "expected a primitive name (box, sphere, capsule, cylinder, cone, plane, torus, wedge)";
    return false;
  }
  if (!primitiveFromName(name->get<std::string>(), s.type)) {
    err = "unknown primitive '" + name->get<std::string>() + "'";
    return false;
  }
  if (j.is_object()) {
    if (j.contains("size")) {
      const auto& z = j["size"];
      bool ok = z.is_array() && (z.size() == 3 || (s.type == PrimitiveType::Plane && z.size() == 2));
      for (size_t i = 0; ok && i < z.size(); ++i) ok = z[i].is_number() && z[i].get<float>() > 0;
      if (!ok) {
        err = "\"size\" must be [x, y, z] (a plane: [x, z]) with every value above 0";
        return false;
      }
      // Two numbers are x and z; the plane's height is set to 0.
      if (z.size() == 2) s.size = {z[0].get<float>(), 0, z[1].get<float>()};
      else s.size = {z[0].get<float>(), z[1].get<float>(), z[2].get<float>()};
    }
    if (!positiveNumber(j, "radius", s.radius, err) || !positiveNumber(j, "height", s.height, err) ||
        !positiveNumber(j, "tube", s.tube, err) || !count(j, "segments", 3, 64, s.segments, err) ||
        !count(j, "rings", 1, 32, s.rings, err))
      return false;
  }
  // One ring would give only the two poles and no surface. The check above lets 1 through because
  // a capsule's caps can use it.
  if (s.type == PrimitiveType::Sphere && s.rings < 2) s.rings = 2;
  out = s;
  return true;
}

MeshData buildPrimitive(const PrimitiveSpec& s) {
  MeshData m;
  Builder b(m);
  std::vector<Vec2> profile;
  switch (s.type) {
    case PrimitiveType::Box:
      box(b, s.size);
      break;
    case PrimitiveType::Wedge:
      wedge(b, s.size);
      break;
    case PrimitiveType::Plane: {
      float x = s.size.x * 0.5f, z = s.size.z * 0.5f;
      // One-sided: the inside point below makes the normal +y.
      b.quad({-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}, {0, -1, 0});
      break;
    }
    case PrimitiveType::Sphere:
      for (int i = 0; i <= s.rings; ++i) {
        // From pole to pole: with 4 rings the points stand at 0, 45, 90, 135 and 180 degrees.
        float t = kPi * static_cast<float>(i) / static_cast<float>(s.rings);
        profile.push_back({s.radius * std::sin(t), s.radius * std::cos(t)});
      }
      lathe(b, profile, s.segments);
      break;
    case PrimitiveType::Capsule: {
      // `height` includes the caps: height 2 and radius 0.5 put the cap centres at +0.5 and -0.5.
      // A height below twice the radius leaves a sphere of that radius.
      float half = std::max(0.0f, s.height * 0.5f - s.radius);
      hemisphereProfile(profile, s.radius, half, s.rings, true);
      hemisphereProfile(profile, s.radius, -half, s.rings, false);
      lathe(b, profile, s.segments);
      break;
    }
    case PrimitiveType::Cylinder: {
      float h = s.height * 0.5f;
      // The points of radius 0 at both ends close the caps; without them the cylinder would be an
      // open tube.
      profile = {{0, h}, {s.radius, h}, {s.radius, -h}, {0, -h}};
      lathe(b, profile, s.segments);
      break;
    }
    case PrimitiveType::Cone: {
      float h = s.height * 0.5f;
      profile = {{0, h}, {s.radius, -h}, {0, -h}};
      lathe(b, profile, s.segments);
      break;
    }
    case PrimitiveType::Torus:
      // `rings` serves as the number of sides round the tube, and fewer than 3 would enclose
      // nothing.
      torus(b, s.radius, s.tube, s.segments, std::max(3, s.rings));
      break;
    default:
      break;
  }
  if (!m.vertices.empty()) {
    // Starts from a real vertex, since starting from zero would pull the origin into the bounds of
    // a mesh that does not reach it. An empty mesh keeps the bounds it was created with.
    m.boundsMin = m.boundsMax = m.vertices[0].position;
    for (auto& v : m.vertices) {
      m.boundsMin = {std::min(m.boundsMin.x, v.position.x), std::min(m.boundsMin.y, v.position.y),
                     std::min(m.boundsMin.z, v.position.z)};
      m.boundsMax = {std::max(m.boundsMax.x, v.position.x), std::max(m.boundsMax.y, v.position.y),
                     std::max(m.boundsMax.z, v.position.z)};
    }
  }
  return m;
}

}  // namespace fh
