/*
 * Small helpers for filling UI pages from table rows. The lookups take a root object and a child
 * path and give null when something on the way is absent, so a page can set texts and images
 * without checking each one. The row helpers turn a table cell or id into a sprite, an amount or a
 * material; a bad value is logged under the label the caller passes in, and the page carries on
 * without it.
 */
#include "game/progression/ProgressionUi.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/ui/Atlas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/common/CommonUtil.h"
#include "game/data/LanguageComponent.h"
#include "game/data/LanguageManager.h"
#include "game/data/MaterialEntity.h"
#include "game/shell/MainLayer.h"
#include "game/shell/ToastScript.h"

namespace progression {

namespace {

fh::GameObject* objectAt(fh::GameObject* root, std::string_view path) {
  if (!root) return nullptr;
  // An empty path means root itself, so a component on the list item can be reached the same way
  // as one on its children.
  return path.empty() ? root : root->findChild(path);
}

template <class T>
T* componentAt(fh::GameObject* root, std::string_view path) {
  fh::GameObject* obj = objectAt(root, path);
  return obj ? obj->getComponent<T>() : nullptr;
}

}  // namespace

fh::Text* textAt(fh::GameObject* root, std::string_view path) { return componentAt<fh::Text>(root, path); }
fh::Image* imageAt(fh::GameObject* root, std::string_view path) { return componentAt<fh::Image>(root, path); }
fh::Button* buttonAt(fh::GameObject* root, std::string_view path) { return componentAt<fh::Button>(root, path); }

void setText(fh::GameObject* root, std::string_view path, const std::string& text) {
  if (fh::Text* t = textAt(root, path)) t->setText(text);
}

void setShownAt(fh::GameObject* root, std::string_view path, bool shown) { CommonUtil::setShown(objectAt(root, path), shown); }

std::string localized(std::string_view key) { return LanguageManager::getValueByKey(key); }

// The copy is switched on here because a demo item may be inactive. The caller gets a plain
// pointer, not a reference to hold.
fh::GameObject* copyListItem(const fh::GameObject& demo, fh::GameObject* parent, const std::string& name) {
  fh::Ref<fh::GameObject> copy = fh::Prefab::clone(demo, parent);
  copy->setName(name);
  copy->setActive(true);
  return copy.get();
}

// Gives the log prefix the row helpers expect: table "skin" and id 3 make "skin row 3".
std::string rowLabel(std::string_view table, int rowId) {
  return std::string(table) + " row " + std::to_string(rowId);
}

// False means no sprite was set: either image is null, which is not logged, or the atlas is null
// or lacks the name.
bool setRowSprite(fh::Image* image, const std::shared_ptr<fh::Atlas>& atlas, const std::string& name,
                  const std::string& row) {
  if (!image) return false;
  if (atlas && atlas->has(name)) {
    image->setSprite(atlas, name);
    // Undoes the alpha 0 that an earlier failed call may have left on the same image.
    image->color.a = 1.0f;
    return true;
  }
  fh::log().error("{}: no sprite \"{}\" in {}; shown without it", row, name, atlas ? atlas->path() : "its atlas");
  image->clearSprite();
  image->color.a = 0.0f;
  return false;
}

std::optional<MaterialAmount> rowAmount(const std::string& row, std::string_view column, const std::string& text) {
  std::optional<MaterialAmount> amount = TableCells::parseMaterialAmount(text);
  if (!amount) fh::log().error("{}: {} \"{}\" is not a material amount (id:count); shown without it", row, column, text);
  return amount;
}

const MaterialData* rowMaterial(const std::string& row, int materialId) {
  const MaterialData* material = MaterialEntity::getInstance()->getDataById(materialId);
  if (!material)
    fh::log().error("{}: material {} has no row in datas/material; shown without it", row, materialId);
  return material;
}

void toastNotEnough(int materialId) {
  const MaterialData* material = MaterialEntity::getInstance()->getDataById(materialId);
  // Without a material row the id stands in for the name, so id 7 shows as "7" followed by the
  // localized text.
  ToastScript::show((material ? material->name : std::to_string(materialId)) + localized("buzu"));
}

void refreshMainMenu() {
  if (MainLayer* menu = MainLayer::s_instance.get()) menu->refreshUI();
}

}  // namespace progression
