/*
 * Builds the UI demo from a prefab and gives it its behaviour. buildUiShowcase() instantiates the
 * prefab, lifts its canvases to the top level and drops the emptied root. UiShowcaseScript gets
 * its object references through the fields listed in reflect(), where its click handlers are named
 * too. Its start() hooks the input field and creates the list rows in code. Each reference is
 * checked before use, so an unset one only switches off its own part of the demo.
 */
#include "app/showcase/UiShowcase.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTween.h"

namespace fh::app {

// Drives the showcase: counts clicks, greets the typed name, fills the list, toggles the blocker.
class UiShowcaseScript : public Component {
  FH_COMPONENT(UiShowcaseScript, Component)
public:
  Ref<Text> countText;
  Ref<Text> helloText;
  Ref<InputField> nameInput;
  Ref<GameObject> listContent;
  Ref<GameObject> blocker;
  int rows = 30;

  void start() override {
    if (auto* in = nameInput.get())
      in->addValueChangedListener([this](const std::string& name) {
        // Clearing the field brings back the plain greeting without a name.
        if (Text* t = helloText.get()) t->text = name.empty() ? "你好！" : "你好，" + name + "！";
      });
    fillList();
  }

  void onClickCount() {
    ++count_;
    if (Text* t = countText.get()) t->text = "点击次数: " + std::to_string(count_);
  }

  void onClickToggleBlocker() {
    if (GameObject* b = blocker.get()) {
      b->setActive(!b->activeSelf());
      // Reads the state just set, so the fade runs only on showing: from alpha 0 to the alpha the
      // image holds at that moment. Hiding is immediate.
      if (b->activeSelf())
        if (auto* img = b->getComponent<Image>()) UiTween::fade(*img, img->color.a, 0.25f).from(0.0f);
    }
  }

  static void reflect(Reflect<UiShowcaseScript>& r) {
    r.field("countText", &UiShowcaseScript::countText)
        .field("helloText", &UiShowcaseScript::helloText)
        .field("nameInput", &UiShowcaseScript::nameInput)
        .field("listContent", &UiShowcaseScript::listContent)
        .field("blocker", &UiShowcaseScript::blocker)
        .field("rows", &UiShowcaseScript::rows)
        .readable("count", [](const UiShowcaseScript& s) { return s.count_; })
        .handler("onClickCount", &UiShowcaseScript::onClickCount)
        .handler("onClickToggleBlocker", &UiShowcaseScript::onClickToggleBlocker);
  }

private:
  int count_ = 0;

  void fillList() {
    GameObject* content = listContent.get();
    if (!content) return;
    for (int i = 1; i <= rows; ++i) {
      auto row = GameObject::create("row_" + std::to_string(i), content);
      auto* rt = row->addComponent<RectTransform>();
      // Only the size is set here; nothing in this loop gives the row a position.
      rt->sizeDelta = {600, 90};
      row->addComponent<Image>()->setSprite(SpriteRef{"Atlas/main", "list_row"});

      auto icon = GameObject::create("icon", row.get());
      auto* irt = icon->addComponent<RectTransform>();
      irt->sizeDelta = {66, 66};
      // Both anchors sit at the middle of the row's left edge, so x counts from there: with a
      // centred pivot the 66 wide icon at 56 covers 23 to 89.
      irt->setAnchors({0, 0.5f}, {0, 0.5f});
      irt->setAnchoredPosition({56, 0});
      auto* img = icon->addComponent<Image>();
      // Cycles through 13 icons numbered from 1: row 13 takes buff_13, row 14 is back at buff_1
      // and row 30 gets buff_4.
      img->setSprite(SpriteRef{"Atlas/icon", "buff_" + std::to_string((i - 1) % 13 + 1)});
      // Icon and label both opt out of raycasts, so neither covers the row's own image for pointer
      // hits.
      img->raycastTarget = false;

      auto label = GameObject::create("Text", row.get());
      auto* lrt = label->addComponent<RectTransform>();
      lrt->setAnchors({0, 0}, {1, 1});
      // The anchors stretch over the whole row, so this is relative to its size: 600 - 130 leaves
      // 470. Shifted by 55 with a centred pivot, the label covers 120 to 590, clear of the icon.
      lrt->sizeDelta = {-130, 0};
      lrt->setAnchoredPosition({55, 0});
      auto* t = label->addComponent<Text>();
      // Rows 3, 6, 9 and so on end in a star wrapped in a colour span.
      t->text = "第 " + std::to_string(i) + " 行  Row " + std::to_string(i) + (i % 3 == 0 ? "  <color=#E8363A>★</color>" : "");
      t->fontSize = 30;
      t->align = "left";
      t->color = Color::fromHex("#5A3A10");
      t->raycastTarget = false;
    }
  }
};
FH_REGISTER_COMPONENT(UiShowcaseScript)

bool buildUiShowcase() {
  auto root = Prefab::instantiate(kUiShowcasePath);
  if (!root) return false;
  // The canvases live at the top level, where screens and scripts look for them.
  std::vector<GameObject*> canvases;
  // The pointers are copied out first because setParent() below changes the very child list this
  // loop walks.
  for (auto& c : root->children()) canvases.push_back(c.get());
  for (GameObject* c : canvases) c->setParent(nullptr, false);
  // Must follow the moves: by now the canvases are no longer children of the root being destroyed.
  GameObject::destroy(root.get());
  // Success means that both canvases can be found by name, not just that the prefab loaded.
  return GameObject::find("Canvas") && GameObject::find("Canvas_High");
}

}  // namespace fh::app
