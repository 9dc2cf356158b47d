/*
 * Turns JSON templates into trees of objects and copies existing trees. Both ways work on objects
 * outside any scene and attach the finished root last, so the scene first meets a tree whose
 * fields are filled. References between objects wait until their targets exist: templates queue
 * deferred functions, clones copy fields in a second pass. Most mistakes in a template are
 * reported with their place and skipped, and the rest is still built.
 */
#include "engine/core/prefab.h"

#include <map>
#include <set>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"

namespace fh {

namespace {

// Extra node keys and their handlers. Being a function-local static, the map exists from the first
// call on, even if a key is registered during static initialization.
std::map<std::string, Prefab::NodeKeyHandler>& nodeKeys() {
  static std::map<std::string, Prefab::NodeKeyHandler> keys;
  return keys;
}

const std::set<std::string>& knownKeys() {
  static const std::set<std::string> keys = {"name", "tag", "layer", "active", "transform", "components",
                                             "children", "template", "overrides", "comment"};
  return keys;
}

// Holds the state of building one template: the file named in errors, the queue of deferred work
// and the nesting depth. A nested template gets a copier of its own.
struct TemplateCopier {
  std::string file;
  std::vector<std::function<void()>> deferred;
  int depth = 0;

  FieldContext context(GameObject* root, const std::string& place) {
    FieldContext c;
    c.file = file;
    c.place = place;
    c.root = root;
    // The function keeps a pointer to this copier, so a context must not call defer after the
    // copier is gone.
    c.defer = [this](std::function<void()> f) { deferred.push_back(std::move(f)); };
    return c;
  }

  void applyTransform(GameObject& obj, const nlohmann::json& t, FieldContext& ctx) {
    if (!t.is_object()) {
      ctx.error("\"transform\" must be an object");
      return;
    }
    std::string err;
    // Shared by the three parts below; it is used only after a successful read, so a failed one
    // leaves the object's value untouched.
    Vec3 v;
    // Each key is tested first, because operator[] on a const JSON object must not be given a
    // missing key.
    if (t.contains("position")) {
      if (floatsFromJson(t["position"], &v.x, 3, err)) obj.transform().setLocalPosition(v);
      else ctx.error("transform.position: " + err);
    }
    if (t.contains("rotation")) {
      if (floatsFromJson(t["rotation"], &v.x, 3, err)) obj.transform().setLocalRotation(Quat::euler(v));
      else ctx.error("transform.rotation: " + err);
    }
    if (t.contains("scale")) {
      const auto& s = t["scale"];
      // A single number scales all three axes alike: 2 means (2, 2, 2).
      if (s.is_number()) obj.transform().setLocalScale(s.get<float>());
      else if (floatsFromJson(s, &v.x, 3, err)) obj.transform().setLocalScale(v);
      else ctx.error("transform.scale: " + err);
    }
  }

  void addComponents(GameObject& obj, const nlohmann::json& list, GameObject* refRoot, const std::string& place) {
    if (!list.is_array()) {
      context(refRoot, place).error("\"components\" must be an array");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const auto& cj = list[i];
      std::string cplace = place + "/" + std::to_string(i);
      FieldContext ctx = context(refRoot, cplace);
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
        ctx.error("a component needs a \"type\"");
        continue;
      }
      std::string type = cj["type"].get<std::string>();
      const ClassInfo* info = ComponentRegistry::instance().find(type);
      if (!info || !info->create) {
        ctx.error("unknown component type '" + type + "'");
        continue;
      }
      auto c = info->create();
      // Fields are set before the component joins the object. A bad field is reported inside
      // applyFields() and the component is still added.
      Prefab::applyFields(*c, cj, ctx);
      if (cj.contains("enabled") && cj["enabled"].is_boolean()) c->setEnabled(cj["enabled"].get<bool>());
      obj.addComponentInstance(std::move(c));
    }
  }

  // Applies the keys that nodes and overrides share. Only keys that are present change anything,
  // so values from a nested template or an earlier step survive when a key is left out.
  void applyCommon(GameObject& obj, const nlohmann::json& node, GameObject* refRoot, const std::string& place) {
    FieldContext ctx = context(refRoot, place);
    if (node.contains("name")) {
      if (node["name"].is_string()) obj.setName(node["name"].get<std::string>());
      else ctx.error("\"name\" must be a string");
    }
    if (node.contains("tag")) {
      if (node["tag"].is_string()) obj.setTag(node["tag"].get<std::string>());
      else ctx.error("\"tag\" must be a string");
    }
    if (node.contains("layer")) {
      if (node["layer"].is_number_integer()) obj.setLayer(node["layer"].get<int>());
      else ctx.error("\"layer\" must be an integer");
    }
    if (node.contains("active")) {
      if (node["active"].is_boolean()) obj.setActive(node["active"].get<bool>());
      else ctx.error("\"active\" must be a boolean");
    }
    if (node.contains("transform")) applyTransform(obj, node["transform"], ctx);
    // Handlers run in alphabetical order of their keys, and before this node's own "components"
    // and "children" are built; they can only count on what a nested template already brought.
    for (auto& [key, handler] : nodeKeys()) {
      if (!node.contains(key)) continue;
      FieldContext kctx = context(refRoot, place + "/" + key);
      handler(obj, node[key], kctx);
    }
    for (auto it = node.begin(); it != node.end(); ++it)
      if (!knownKeys().count(it.key()) && !nodeKeys().count(it.key()))
        ctx.error("unknown key \"" + it.key() + "\"");
  }

  // Builds a node (detached from any scene). refRoot is the root of the template that owns the
  // node's references; null while building that root itself.
  std::shared_ptr<GameObject> build(const nlohmann::json& node, GameObject* refRoot, const std::string& place) {
    // The place passed along grows with each level, so the field "speed" of component 1 of the
    // first child is reported as "/children/0/components/1/speed".
    if (!node.is_object()) {
      context(refRoot, place).error("an object node must be a JSON object");
      return nullptr;
    }
    // Counts ordinary children as well as nested templates: 32 levels are built, the next is
    // refused. Every way out below must lower the count again, or later siblings would seem deeper
    // than they are.
    if (++depth > 32) {
      --depth;
      context(refRoot, place).error("templates nested too deep (a template that contains itself?)");
      return nullptr;
    }
    std::shared_ptr<GameObject> obj;
    if (node.contains("template")) {
      FieldContext ctx = context(refRoot, place);
      if (!node["template"].is_string()) {
        ctx.error("\"template\" must be a resource path");
        --depth;
        return nullptr;
      }
      std::string nested = node["template"].get<std::string>();
      auto t = Prefab::load(nested);
      if (!t) {
        ctx.error("nested template '" + nested + "' could not be loaded");
        --depth;
        return nullptr;
      }
      // The nested template is built with no reference root, so its own root takes that part and
      // its references stay within it. The outer node's keys are applied on top afterwards.
      TemplateCopier inner;
      inner.file = t->path;
      // Carrying the depth over is what stops a template that contains itself; a fresh count would
      // start at 0 in each copier and never reach the limit.
      inner.depth = depth;
      obj = inner.build(t->root, nullptr, "");
      // Handed to the outer copier, since the work should wait until the outermost tree is
      // complete and the inner copier ends with this block.
      for (auto& f : inner.deferred) deferred.push_back(std::move(f));
      if (!obj) {
        --depth;
        return nullptr;
      }
    } else {
      obj = std::make_shared<GameObject>("GameObject");
    }
    // For the topmost node the new object itself becomes the root that references are resolved
    // against; all nodes below receive that same root.
    GameObject* root = refRoot ? refRoot : obj.get();
    applyCommon(*obj, node, root, place);
    if (node.contains("components")) addComponents(*obj, node["components"], root, place + "/components");
    if (node.contains("children")) {
      const auto& kids = node["children"];
      if (!kids.is_array()) {
        context(root, place).error("\"children\" must be an array");
      } else {
        for (size_t i = 0; i < kids.size(); ++i)
          if (auto child = build(kids[i], root, place + "/children/" + std::to_string(i))) obj->adoptDetached(child);
      }
    }
    // Overrides come last, when the components and children they may name, both nested and added
    // here, already exist.
    if (node.contains("overrides")) applyOverrides(*obj, node["overrides"], root, place + "/overrides");
    --depth;
    return obj;
  }

  void applyOverrides(GameObject& obj, const nlohmann::json& list, GameObject* refRoot, const std::string& place) {
    if (!list.is_array()) {
      context(refRoot, place).error("\"overrides\" must be an array");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const auto& o = list[i];
      std::string oplace = place + "/" + std::to_string(i);
      FieldContext ctx = context(refRoot, oplace);
      if (!o.is_object()) {
        ctx.error("an override must be an object");
        continue;
      }
      std::string path = o.contains("path") && o["path"].is_string() ? o["path"].get<std::string>() : "";
      // The path is relative to the node that carries the overrides; without one the override
      // changes that node itself.
      GameObject* target = path.empty() ? &obj : obj.findChild(path);
      if (!target) {
        ctx.error("override of missing child '" + path + "'");
        continue;
      }
      // A copy, so that the two keys handled here can be taken out; left in, "path" would be
      // reported by applyCommon() as unknown.
      nlohmann::json common = o;
      common.erase("path");
      common.erase("components");
      applyCommon(*target, common, refRoot, oplace);
      if (o.contains("components")) {
        const auto& cs = o["components"];
        if (!cs.is_object()) {
          ctx.error("override \"components\" must map a type name to its fields");
          continue;
        }
        for (auto it = cs.begin(); it != cs.end(); ++it) {
          FieldContext cctx = context(refRoot, oplace + "/components/" + it.key());
          // Picks the first component of that class or derived from it, so when an object has two
          // of a type only the first can be overridden.
          Component* c = target->getComponent(it.key());
          if (!c) {
            cctx.error("override of missing component '" + it.key() + "'");
            continue;
          }
          Prefab::applyFields(*c, it.value(), cctx);
          if (it.value().contains("enabled") && it.value()["enabled"].is_boolean())
            c->setEnabled(it.value()["enabled"].get<bool>());
        }
      }
    }
  }
};

// Builds the detached copy of one object and its children, recording every pair in the map.
std::shared_ptr<GameObject> copyTree(const GameObject& src, CloneMap& map,
                                     std::vector<std::pair<Component*, const Component*>>& pairs) {
  // Goes parent first, then components, then children. Fields are not copied here: a reference may
  // point to an object later in the walk that has no copy yet.
  auto obj = std::make_shared<GameObject>(src.name());
  obj->setTag(src.tag());
  obj->setLayer(src.layer());
  obj->setActive(src.activeSelf());
  const Transform& st = src.transform();
  obj->transform().setLocalPosition(st.localPosition());
  obj->transform().setLocalRotation(st.localRotation());
  obj->transform().setLocalScale(st.localScale());
  // The maps hold plain pointers; the copies are kept alive by the tree that is being returned.
  map.objects[&src] = obj.get();
  for (const auto& c : src.components()) {
    // Components and children already being destroyed are left out of the copy.
    if (!c || c->isDestroying()) continue;
    const ClassInfo& info = c->classInfo();
    // A class that cannot be created by name is logged and left out; the clone goes on without it.
    if (!info.create) {
      log().error("clone of '{}': {} cannot be made by name; left out", src.name(), info.name);
      continue;
    }
    auto copy = info.create();
    copy->setEnabled(c->enabled());
    map.components[c.get()] = copy.get();
    pairs.emplace_back(copy.get(), c.get());
    obj->addComponentInstance(std::move(copy));
  }
  for (const auto& child : src.children())
    if (child && !child->isDestroying()) obj->adoptDetached(copyTree(*child, map, pairs));
  return obj;
}

}  // namespace

// Copies the tree, then the fields, then attaches the result. The fields are walked from each
// component's class up through its bases, and one without a copy function keeps the value it was
// created with. The scene is the parent's, or the current one if the parent has none.
Ref<GameObject> Prefab::clone(const GameObject& original, GameObject* parent) {
  CloneMap map;
  std::vector<std::pair<Component*, const Component*>> pairs;
  auto obj = copyTree(original, map, pairs);
  // Fields once every copy exists, so that references inside the tree find theirs.
  for (auto& [to, from] : pairs)
    for (const ClassInfo* info = &from->classInfo(); info; info = info->parent)
      for (const auto& [name, field] : info->fields)
        if (field.copy) field.copy(*to, *from, map);
  Scene& scene = parent && parent->scene() ? *parent->scene() : Scene::current();
  scene.attach(*obj, parent);
  return obj->ref();
}

void Prefab::registerNodeKey(const std::string& key, NodeKeyHandler handler) { nodeKeys()[key] = std::move(handler); }

// Sets each listed field through the class information; fields not listed keep their values. An
// error concerns only its own field and the loop continues.
void Prefab::applyFields(Component& c, const nlohmann::json& fields, FieldContext& ctx) {
  if (!fields.is_object()) {
    ctx.error("component fields must be a JSON object");
    return;
  }
  const ClassInfo& info = c.classInfo();
  std::string base = ctx.place;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    // These two keys belong to the callers, which use them to pick the class and to enable the
    // component.
    if (it.key() == "type" || it.key() == "enabled") continue;
    FieldContext fctx = ctx;
    fctx.place = base + "/" + it.key();
    const FieldInfo* f = info.findField(it.key());
    if (!f || !f->set) {
      fctx.error("unknown field '" + it.key() + "' of " + info.name);
      continue;
    }
    std::string err;
    if (!f->set(c, &it.value(), fctx, err)) fctx.error(info.name + "." + it.key() + ": " + err);
  }
}

// Returns null after logging when the text is not valid JSON or its top level is not an object.
// The keys inside are checked only when the template is built.
std::shared_ptr<Template> Prefab::parse(const std::string& text, const std::string& file) {
  JsonParse parsed = parseJson(text);
  if (!parsed) {
    log().error("{}: {}", file, parsed.message);
    return nullptr;
  }
  nlohmann::json j = std::move(parsed.value);
  if (!j.is_object()) {
    log().error("{}: a template must be a JSON object (the root object node)", file);
    return nullptr;
  }
  auto t = std::make_shared<Template>();
  t->path = file;
  t->root = std::move(j);
  return t;
}

std::shared_ptr<Template> Prefab::load(const std::string& path) {
  // The static's initializer runs once, on the first load, so the loader for ".json" is registered
  // before the request below needs it.
  static bool registered = [] {
    resources().registerLoader<Template>({".json"}, [](const std::filesystem::path& f, const std::string& p) -> std::shared_ptr<Template> {
      auto text = readFile(f);
      if (!text) {
        log().error("cannot read resource {} ({})", p, f.string());
        return nullptr;
      }
      return parse(*text, p);
    });
    return true;
  }();
  (void)registered;
  return resources().load<Template>(path);
}

Ref<GameObject> Prefab::instantiate(const std::string& path, GameObject* parent) {
  auto t = load(path);
  if (!t) return nullptr;
  return instantiate(*t, parent);
}

Ref<GameObject> Prefab::instantiate(const Template& t, GameObject* parent) {
  TemplateCopier b;
  b.file = t.path;
  auto obj = b.build(t.root, nullptr, "");
  if (!obj) return nullptr;
  // Run once the whole tree stands, nested templates included, so references can reach objects
  // built after the field that names them, and before the scene receives the tree.
  for (auto& f : b.deferred) f();
  Scene& scene = parent && parent->scene() ? *parent->scene() : Scene::current();
  scene.attach(*obj, parent);
  return obj->ref();
}

}  // namespace fh
