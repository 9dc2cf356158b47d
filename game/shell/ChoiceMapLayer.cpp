/*
 * Fills the map panel from the map table and the player's progress, then leads to one of two ways
 * out. A table row and its button are joined by id: map 2 belongs to "bg/btn_map2". onClickMap
 * hands the choice to the main menu and destroys the layer at once, while onClickClose shrinks the
 * panel first. Both set isClosing_, so whichever comes first wins.
 */
#include "game/shell/ChoiceMapLayer.h"

#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/common/AudioScript.h"
#include "game/data/LanguageManager.h"
#include "game/data/MapEntity.h"
#include "game/data/UserData.h"
#include "game/shell/MainLayer.h"

FH_REGISTER_COMPONENT(ChoiceMapLayer)

namespace {

// The current map's button tint, (253, 239, 178) in 8-bit channels.
const fh::Color kCurMapTint{253.0f / 255.0f, 239.0f / 255.0f, 178.0f / 255.0f, 1.0f};

void setText(fh::GameObject* button, const char* child, const std::string& text) {
  fh::GameObject* label = button->findChild(child);
  if (auto* t = label ? label->getComponent<fh::Text>() : nullptr) t->setText(text);
}

}  // namespace

void ChoiceMapLayer::reflect(fh::Reflect<ChoiceMapLayer>& r) {
  r.handler("onClickMap", &ChoiceMapLayer::onClickMap).handler("onClickClose", &ChoiceMapLayer::onClickClose);
}

void ChoiceMapLayer::onCreated() { s_instance = ref<ChoiceMapLayer>(); }

void ChoiceMapLayer::start() {
  fh::GameObject& root = gameObject();
  // Disables just the Button components; the loop over the table below still fills in progress and
  // names for these maps.
  for (const char* locked : {"bg/btn_map3", "bg/btn_map4", "bg/btn_map5"})
    if (fh::GameObject* button = root.findChild(locked))
      if (auto* b = button->getComponent<fh::Button>()) b->setEnabled(false);

  if (fh::GameObject* bg = root.findChild("bg")) {
    // Start place and zero scale are set before the tweens, which run from the current values.
    // Both take 0.3 seconds with the same easing, so the panel reaches full size as it arrives,
    // 227 units lower.
    bg->transform().setLocalPosition({kShownX, kHiddenY, 0});
    bg->transform().setLocalScale(0.0f);
    fh::Tween::scale(bg, 1.0f, 0.3f).setEase(fh::Ease::OutSine);
    fh::Tween::moveLocal(bg, {kShownX, kShownY, 0}, 0.3f).setEase(fh::Ease::OutSine);
  }

  UserData* user = UserData::getInstance();
  for (const MapData& map : MapEntity::getInstance()->dataList) {
    fh::GameObject* button = root.findChild("bg/btn_map" + std::to_string(map.id));
    if (!button) continue;
    if (auto* image = button->getComponent<fh::Image>())
      image->setColor(map.id == user->getCurMapId() ? kCurMapTint : fh::Color{1, 1, 1, 1});
    // Passed levels over all levels: 3 passed of 10 reads "3/10".
    setText(button, "TextN", std::to_string(user->getPassMapLevel(map.id)) + "/" + std::to_string(map.allLevel));
  }
  showMapNames();
  // A language switch redoes the names alone, since the counts contain no words.
  LanguageManager::addListener(*this, [this] { showMapNames(); });
}

void ChoiceMapLayer::showMapNames() {
  for (const MapData& map : MapEntity::getInstance()->dataList)
    if (fh::GameObject* button = gameObject().findChild("bg/btn_map" + std::to_string(map.id)))
      setText(button, "TextName", LanguageManager::getValueByKey(map.name));
}

void ChoiceMapLayer::onClickMap(int mapId) {
  if (isClosing_) return;
  isClosing_ = true;
  AudioScript::play("Audios/changeMap");
  if (MainLayer* menu = MainLayer::s_instance.get()) menu->changeMap(mapId, true);
  fh::GameObject::destroy(&gameObject());
}

void ChoiceMapLayer::onClickClose() {
  // Stands before the closing check, so the hero area can be rotated again even if the layer is
  // already closing.
  if (MainLayer* menu = MainLayer::s_instance.get()) menu->canRotateHeroArea = true;
  if (isClosing_) return;
  isClosing_ = true;
  fh::GameObject* bg = gameObject().findChild("bg");
  if (!bg) {
    close();
    return;
  }
  // Stops a grow-in that is still running, which would otherwise pull the panel against the
  // shrink-out.
  fh::Tween::killTweensOf(bg);
  fh::Ref<fh::GameObject> self = gameObject().ref();
  fh::Tween::scale(bg, 0.0f, 0.3f).setEase(fh::Ease::OutSine);
  // Scale and move last equally long, so one completion handler on the move is enough to remove
  // the layer after both.
  fh::Tween::moveLocal(bg, {kShownX, kHiddenY, 0}, 0.3f).setEase(fh::Ease::OutSine).onComplete([self] {
    fh::GameObject::destroy(self);
  });
}
