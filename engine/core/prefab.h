#pragma once
// Object templates: JSON trees of objects (name, tag, active, layer, transform, components with
// their fields, children, nested templates with overrides) copied under a parent. The format is
// described with a worked example in engine/README.md.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace fh {

struct Template {
  std::string path;     // resource path, for messages
  nlohmann::json root;  // the root object node
};

class Prefab {
public:
  // The parsed template at a resource path ("Prefabs/Game/GameWorld"), cached; none when missing
  // or broken (one log error names the file and where in it).
  static std::shared_ptr<Template> load(const std::string& path);
  // Parses template text; none (after one log error naming `file`) when it is not valid.
  static std::shared_ptr<Template> parse(const std::string& text, const std::string& file);

  // Copies a template under parent (top level when none), keeping its local layout. The copy keeps
  // the template's root name. None when the template cannot be loaded.
  static Ref<GameObject> instantiate(const std::string& path, GameObject* parent = nullptr);
  static Ref<GameObject> instantiate(const Template& t, GameObject* parent = nullptr);
  static Ref<GameObject> instantiate(const std::string& path, const Ref<GameObject>& parent) {
    return instantiate(path, parent.get());
  }

  // A copy of a live object under parent (top level when none), as a template copy would be: the
  // name, tag, layer, active flags and local transforms of the whole tree, every component with
  // its enabled flag and its published fields (what a template can set; other state starts
  // fresh). References to objects and components of the original tree point at their copies.
  // Created callbacks run once the whole copy exists, for the parts active in the hierarchy.
  static Ref<GameObject> clone(const GameObject& original, GameObject* parent = nullptr);

  // Extra node keys that other engine modules understand (the UI's "rect", for example).
  using NodeKeyHandler = std::function<void(GameObject&, const nlohmann::json&, FieldContext&)>;
  static void registerNodeKey(const std::string& key, NodeKeyHandler handler);

  // Sets the fields in `fields` (a JSON object) on a component; errors are logged with ctx.
  static void applyFields(Component& c, const nlohmann::json& fields, FieldContext& ctx);
};

}  // namespace fh
