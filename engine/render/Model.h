#pragma once
// Models: JSON files "Models/<name>" describing a hierarchy of parts. Loading a model onto an
// object turns every part into a child object with its own MeshRenderer, so that animations can
// move the parts one by one by path ("body/armL/sword").
//
// In a template the node key "model" loads one: {"name": "skin", "model": "Models/Hero/archer"}.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/Mesh.h"

namespace fh {

class GameObject;

struct ModelPart {
  std::string name;
  PrimitiveSpec mesh;  // none: an empty pivot that only groups its children
  Vec3 position;
  Vec3 rotation;       // Euler degrees
  Vec3 scale{1, 1, 1};
  int slot = -1;       // palette slot of the material in effect
  bool hasColor = false;
  Color color;         // fixed colour instead of a slot
  std::string material;  // own material (else inherited)
  std::vector<ModelPart> children;
};

struct ModelDef {
  std::string path;
  std::string material;  // used by parts that inherit no material from an object above them
  std::vector<ModelPart> parts;
  bool broken = false;   // the file was missing or malformed: one magenta box stands in
  size_t partCount() const;

  // Parses model text; on bad input logs one error naming `file` and returns a broken model.
  static std::shared_ptr<ModelDef> parse(const std::string& text, const std::string& file);
  // "Models/<name>", cached (broken results too, so the error is logged once).
  static std::shared_ptr<ModelDef> load(const std::string& path);
  static void clearCache();

  // Makes the parts children of `parent` (live or still being built from a template).
  void build(GameObject& parent) const;
};

// Loads a model and builds its parts under parent; false (after a log error) when it is broken.
bool attachModel(GameObject& parent, const std::string& path);

}  // namespace fh
