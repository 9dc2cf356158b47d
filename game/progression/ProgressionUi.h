#pragma once
// What the hero screen, the shop, the achievements and the reward popup share: reaching the texts,
// images and buttons of a screen by path, showing and hiding by scale, sounds, copies of list
// items, and reading the sprites, materials and amounts that table rows name. A row that names
// something missing or holds a text that does not parse gets one log error naming the table, the
// row and the name or text; the caller shows the item without it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "game/data/TableCells.h"

namespace fh {
class Atlas;
class Button;
class GameObject;
class Image;
class Text;
}  // namespace fh

struct MaterialData;

namespace progression {

// The component on the object at path under root (root itself for ""); none when either is missing.
fh::Text* textAt(fh::GameObject* root, std::string_view path);
fh::Image* imageAt(fh::GameObject* root, std::string_view path);
fh::Button* buttonAt(fh::GameObject* root, std::string_view path);
void setText(fh::GameObject* root, std::string_view path, const std::string& text);

// CommonUtil::setShown on the object at path under root.
void setShownAt(fh::GameObject* root, std::string_view path, bool shown);

// LanguageManager.getValueByKey.
std::string localized(std::string_view key);

// A copy of a list item template (an inactive object of the screen) under parent, named name:
// a clone of it with its components, language labels included. Active.
fh::GameObject* copyListItem(const fh::GameObject& demo, fh::GameObject* parent, const std::string& name);

// Which table row a message is about: "skin row 3".
std::string rowLabel(std::string_view table, int rowId);

// Puts the sprite name of atlas on image. A missing sprite (or atlas) logs one error naming the row
// and the sprite, and leaves the image empty and see-through. False when it was missing.
bool setRowSprite(fh::Image* image, const std::shared_ptr<fh::Atlas>& atlas, const std::string& name,
                  const std::string& row);

// A price or reward cell holding one material amount. None when it does not parse: one error names
// the row (table and id, see rowLabel), the column and the text.
std::optional<MaterialAmount> rowAmount(const std::string& row, std::string_view column, const std::string& text);
// The material row a price or reward names; none (and one error naming the row and the id) when the
// material table has no such row.
const MaterialData* rowMaterial(const std::string& row, int materialId);

// The "not enough" toast: the material's name as the table has it, then the localized "buzu".
void toastNotEnough(int materialId);

// Calls the main menu's refreshUI when the menu exists.
void refreshMainMenu();

}  // namespace progression
