/*
 * Reads materials from JSON text and caches them by path. A load tries the cache here, then the
 * resource system, whose registered loader passes the text to parse, and parse has fill check and
 * copy the values. Bad or missing input ends in a copy of the magenta placeholder that carries the
 * requested path. Loaded materials are shared, so a change to one shows in everything that holds
 * it.
 */
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/resources.h"

namespace fh {

namespace {

// A key that fill reads must also stand here, or files that use it are refused. "comment" is
// accepted but not read.
const std::set<std::string>& knownMaterialKeys() {
  static const std::set<std::string> k = {"color", "palette", "emission", "alpha", "transparent", "rimColor",
                                          "rim", "unlit", "additive", "comment"};
  return k;
}

// An absent key counts as success and leaves the default in `out`; the other readers do the same.
bool readColor(const nlohmann::json& j, const char* key, Color& out, std::string& err) {
  if (!j.contains(key)) return true;
  if (!colorFromJson(j[key], out, err)) {
    err = std::string("\"") + key + "\": " + err;
    return false;
  }
  return true;
}

bool readNumber(const nlohmann::json& j, const char* key, float lo, float hi, float& out, std::string& err) {
  if (!j.contains(key)) return true;
  // The type test comes first because get<float>() throws on a string. Both limits are allowed
  // values.
  if (!j[key].is_number() || j[key].get<float>() < lo || j[key].get<float>() > hi) {
    err = std::string("\"") + key + "\" must be a number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  }
  out = j[key].get<float>();
  return true;
}

bool readBool(const nlohmann::json& j, const char* key, bool& out, std::string& err) {
  if (!j.contains(key)) return true;
  if (!j[key].is_boolean()) {
    err = std::string("\"") + key + "\" must be true or false";
    return false;
  }
  out = j[key].get<bool>();
  return true;
}

bool fill(const nlohmann::json& j, Material& m, std::string& err) {
  if (!j.is_object()) {
    err = "a material must be a JSON object";
    return false;
  }
  // Unknown keys are errors, so that a misspelling such as "colour" is reported instead of leaving
  // the default unnoticed.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!knownMaterialKeys().count(it.key())) {
      err = "unknown key \"" + it.key() + "\"";
      return false;
    }
  // The first bad key ends the reading and leaves `m` half filled; parse then drops it.
  if (!readColor(j, "color", m.color, err) || !readColor(j, "emission", m.emission, err) ||
      !readColor(j, "rimColor", m.rimColor, err) || !readNumber(j, "alpha", 0, 1, m.alpha, err) ||
      !readNumber(j, "rim", 0, 4, m.rim, err) || !readBool(j, "transparent", m.transparent, err) ||
      !readBool(j, "unlit", m.unlit, err) || !readBool(j, "additive", m.additive, err))
    return false;
  if (j.contains("palette")) {
    const auto& p = j["palette"];
    if (!p.is_array()) {
      err = "\"palette\" must be an array of colours";
      return false;
    }
    for (size_t i = 0; i < p.size(); ++i) {
      Color c;
      if (!colorFromJson(p[i], c, err)) {
        err = "\"palette\" entry " + std::to_string(i) + ": " + err;
        return false;
      }
      // The position in the array is the slot number, so `m` has to arrive with an empty palette.
      m.palette.push_back(c);
    }
  }
  return true;
}

// Kept apart from the resource cache so that a broken file, which yields the placeholder, is
// reported once and not on every renderer that names it.
std::map<std::string, std::shared_ptr<Material>>& materialCache() {
  static std::map<std::string, std::shared_ptr<Material>> c;
  return c;
}

// Set up for its side effect, the registration. The loader returns null when there is no text, and
// load turns that into a placeholder.
const bool materialLoaderRegistered = [] {
  resources().registerLoader<Material>({".json"}, [](const std::filesystem::path&, const std::string& path) {
    auto text = resources().readText(path, {".json"});
    if (!text) return std::shared_ptr<Material>();
    return Material::parse(*text, path);
  });
  return true;
}();

}  // namespace

Color Material::slotColor(int slot) const {
  // With three palette entries, slots 0 to 2 use them; slot 3 and slot -1 get `color`.
  if (slot >= 0 && static_cast<size_t>(slot) < palette.size()) return palette[static_cast<size_t>(slot)];
  return color;
}

std::shared_ptr<Material> Material::parse(const std::string& text, const std::string& file) {
  auto m = std::make_shared<Material>();
  m->path = file;
  std::string err;
  JsonParse parsed = parseJson(text);
  if (!parsed) err = parsed.message;
  else fill(parsed.value, *m, err);
  // Failure is told by the message alone, so fill must set `err` wherever it returns false.
  if (!err.empty()) {
    log().error("material {}: {}; drawn with the placeholder", file, err);
    // A copy, because setting the path on the shared placeholder would change it for everyone.
    auto p = std::make_shared<Material>(*placeholderMaterial());
    p->path = file;
    return p;
  }
  return m;
}

std::shared_ptr<Material> Material::load(const std::string& path) {
  (void)materialLoaderRegistered;
  auto& c = materialCache();
  if (auto it = c.find(path); it != c.end()) return it->second;
  auto m = resources().load<Material>(path);
  if (!m) {
    m = std::make_shared<Material>(*placeholderMaterial());
    m->path = path;
  }
  c[path] = m;
  return m;
}

// Materials already handed out stay alive with their holders; only later loads get new objects.
void Material::clearCache() { materialCache().clear(); }

std::shared_ptr<Material> Material::placeholderMaterial() {
  static auto p = [] {
    auto m = std::make_shared<Material>();
    m->color = {1, 0, 1, 1};
    m->emission = {0.35f, 0, 0.35f, 1};
    m->rim = 0;
    m->placeholder = true;
    return m;
  }();
  return p;
}

std::shared_ptr<Material> Material::defaultMaterial() {
  // One object for all callers, not a copy: writing to it changes every user of the default.
  static auto d = std::make_shared<Material>();
  return d;
}

}  // namespace fh
