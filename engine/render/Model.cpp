/*
 * Turns model JSON into a tree of ModelPart values and builds that tree as child objects with mesh
 * renderers. Text goes through ModelDef::parse, which checks the top level and hands each part to
 * the recursive parsePart; the first error stops the parse and a placeholder model takes the
 * result's place. ModelDef::load keeps results by path, and build makes fresh objects from the
 * shared definition each time. The loader and the "model" node key are registered during static
 * initialisation.
 */
#include "engine/render/Model.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/reflect.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace fh {

namespace {

// The list includes the primitive's parameters because parsePart hands the whole part object to
// parsePrimitive. A new part key must be added here too, or parsePart rejects it as unknown.
const std::set<std::string>& partKeys() {
  static const std::set<std::string> k = {"name", "primitive", "size", "radius", "height", "tube", "segments",
                                          "rings", "position", "rotation", "scale", "slot", "color", "material",
                                          "children", "comment"};
  return k;
}

// An absent key succeeds and leaves out as it was, which is how a part keeps its default scale of
// 1. Only "scale" may be a single number: 2 becomes {2, 2, 2}. The array form is written through
// &out.x, so x, y and z must lie next to each other as floats.
bool readVec3(const nlohmann::json& j, const char* key, Vec3& out, std::string& err) {
  if (!j.contains(key)) return true;
  if (j[key].is_number() && std::string(key) == "scale") {
    float s = j[key].get<float>();
    out = {s, s, s};
    return true;
  }
  if (!floatsFromJson(j[key], &out.x, 3, err)) {
    err = std::string("\"") + key + "\": " + err;
    return false;
  }
  return true;
}

// Fills p from one JSON part and calls itself for the children. On failure err says where the part
// sits, for example "parts/0/children/2", and p may be half filled, so callers drop it. Top-level
// parts have depth 0 and depth 16 is still accepted, which allows 17 levels and bounds the
// recursion.
bool parsePart(const nlohmann::json& j, ModelPart& p, const std::string& where, std::string& err, int depth) {
  if (depth > 16) {
    err = where + ": parts nested too deep";
    return false;
  }
  if (!j.is_object()) {
    err = where + ": a part must be a JSON object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!partKeys().count(it.key())) {
      err = where + ": unknown key \"" + it.key() + "\"";
      return false;
    }
  // The name is checked before the other values so that later messages can quote it. A '/' is
  // refused because it separates the parts in an animation path.
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty() ||
      j["name"].get<std::string>().find('/') != std::string::npos) {
    err = where + ": a part needs a \"name\" without '/'";
    return false;
  }
  p.name = j["name"].get<std::string>();
  std::string sub;
  if (j.contains("primitive") && !parsePrimitive(j, p.mesh, sub)) {
    err = where + " (" + p.name + "): " + sub;
    return false;
  }
  if (!readVec3(j, "position", p.position, sub) || !readVec3(j, "rotation", p.rotation, sub) ||
      !readVec3(j, "scale", p.scale, sub)) {
    err = where + " (" + p.name + "): " + sub;
    return false;
  }
  if (j.contains("slot")) {
    // The type test must come first: get<int>() is reached only for a whole number. Without the
    // key the slot stays -1.
    if (!j["slot"].is_number_integer() || j["slot"].get<int>() < 0 || j["slot"].get<int>() > 15) {
      err = where + " (" + p.name + "): \"slot\" must be a whole number from 0 to 15";
      return false;
    }
    p.slot = j["slot"].get<int>();
  }
  if (j.contains("color")) {
    if (!colorFromJson(j["color"], p.color, sub)) {
      err = where + " (" + p.name + "): \"color\": " + sub;
      return false;
    }
    p.hasColor = true;
  }
  if (j.contains("material")) {
    if (!j["material"].is_string()) {
      err = where + " (" + p.name + "): \"material\" must be a resource path";
      return false;
    }
    p.material = j["material"].get<std::string>();
  }
  if (j.contains("children")) {
    const auto& c = j["children"];
    if (!c.is_array()) {
      err = where + " (" + p.name + "): \"children\" must be an array";
      return false;
    }
    for (size_t i = 0; i < c.size(); ++i) {
      ModelPart child;
      // The child's message already carries its full location, so it is passed up unchanged.
      if (!parsePart(c[i], child, where + "/children/" + std::to_string(i), err, depth + 1)) return false;
      p.children.push_back(std::move(child));
    }
  }
  return true;
}

// Builds the part and everything below it as a detached tree; the caller attaches the top object.
// A part without a primitive gets a renderer too, since the material it names is inherited by the
// parts below. The same fallback goes to every level.
std::shared_ptr<GameObject> makePart(const ModelPart& p, const std::string& fallback) {
  auto obj = std::make_shared<GameObject>(p.name);
  obj->transform().setLocalPosition(p.position);
  obj->transform().setLocalEulerAngles(p.rotation);
  obj->transform().setLocalScale(p.scale);
  auto r = std::make_shared<MeshRenderer>();
  r->mesh = p.mesh;
  r->slot = p.slot;
  if (p.hasColor) r->color = ColorOverride{true, p.color};
  r->material = p.material;
  r->fallbackMaterial = fallback;
  obj->addComponentInstance(r);
  for (auto& c : p.children) obj->adoptDetached(makePart(c, fallback));
  return obj;
}

// Counts each part plus its descendants: one part with two childless children gives 3.
size_t countParts(const std::vector<ModelPart>& parts) {
  size_t n = 0;
  for (auto& p : parts) n += 1 + countParts(p.children);
  return n;
}

std::map<std::string, std::shared_ptr<ModelDef>>& modelCache() {
  static std::map<std::string, std::shared_ptr<ModelDef>> c;
  return c;
}

std::shared_ptr<ModelDef> brokenModel(const std::string& file) {
  auto m = std::make_shared<ModelDef>();
  m->path = file;
  m->broken = true;
  ModelPart p;
  p.name = "placeholder";
  p.mesh.type = PrimitiveType::Box;
  // The box is centred on its origin and has the default size 1, so raising it by half makes it
  // span y 0 to 1 and stand on the parent's origin.
  p.position = {0, 0.5f, 0};
  p.material = "";
  m->parts.push_back(p);
  return m;
}

// The constant exists for the side effects of its initialiser, which registers the file loader and
// the node key. The loader returns null only when the text cannot be read; malformed text still
// yields a broken model.
const bool modelLoaderRegistered = [] {
  resources().registerLoader<ModelDef>({".json"}, [](const std::filesystem::path&, const std::string& path) {
    auto text = resources().readText(path, {".json"});
    if (!text) return std::shared_ptr<ModelDef>();
    return ModelDef::parse(*text, path);
  });
  Prefab::registerNodeKey("model", [](GameObject& obj, const nlohmann::json& j, FieldContext& ctx) {
    if (!j.is_string()) {
      ctx.error("\"model\" must be a resource path such as \"Models/Hero/archer\"");
      return;
    }
    attachModel(obj, j.get<std::string>());
  });
  return true;
}();

}  // namespace

size_t ModelDef::partCount() const { return countParts(parts); }

// Each stage runs only while err is empty, so the first problem is the one reported. The result is
// never null: after an error the partly filled model is dropped and a broken one returned.
std::shared_ptr<ModelDef> ModelDef::parse(const std::string& text, const std::string& file) {
  JsonParse parsed = parseJson(text);
  const nlohmann::json& j = parsed.value;
  std::string err;
  auto m = std::make_shared<ModelDef>();
  m->path = file;
  if (!parsed) {
    err = parsed.message;
  } else if (!j.is_object()) {
    err = "a model must be a JSON object with \"parts\"";
  } else {
    for (auto it = j.begin(); it != j.end() && err.empty(); ++it)
      if (it.key() != "parts" && it.key() != "material" && it.key() != "comment") err = "unknown key \"" + it.key() + "\"";
    if (err.empty() && j.contains("material")) {
      if (j["material"].is_string()) m->material = j["material"].get<std::string>();
      else err = "\"material\" must be a resource path";
    }
    if (err.empty() && (!j.contains("parts") || !j["parts"].is_array() || j["parts"].empty()))
      err = "\"parts\" must be a non-empty array";
    if (err.empty()) {
      const auto& parts = j["parts"];
      for (size_t i = 0; i < parts.size() && err.empty(); ++i) {
        ModelPart p;
        if (parsePart(parts[i], p, "parts/" + std::to_string(i), err, 0)) m->parts.push_back(std::move(p));
      }
    }
  }
  if (!err.empty()) {
    log().error("model {}: {}; drawn as a placeholder", file, err);
    return brokenModel(file);
  }
  return m;
}

std::shared_ptr<ModelDef> ModelDef::load(const std::string& path) {
  (void)modelLoaderRegistered;
  auto& c = modelCache();
  // A broken model is a hit like any other, so it stays in place until clearCache.
  if (auto it = c.find(path); it != c.end()) return it->second;
  auto m = resources().load<ModelDef>(path);
  if (!m) m = brokenModel(path);  // missing: the resource layer has logged it
  c[path] = m;
  return m;
}

void ModelDef::clearCache() { modelCache().clear(); }

void ModelDef::build(GameObject& parent) const {
  for (auto& p : parts) {
    auto obj = makePart(p, material);
    // The placeholder material goes onto the top object only, which is enough because a broken
    // model has a single part without children.
    if (broken)
      if (auto* r = obj->getComponent<MeshRenderer>()) r->setMaterial(Material::placeholderMaterial());
    if (parent.scene()) parent.scene()->attach(*obj, &parent);
    else parent.adoptDetached(obj);
  }
}

bool attachModel(GameObject& parent, const std::string& path) {
  auto m = ModelDef::load(path);
  m->build(parent);
  return !m->broken;
}

}  // namespace fh
