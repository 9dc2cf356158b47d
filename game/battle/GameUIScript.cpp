/*
 * Drives the battle HUD: floating numbers over heroes and other targets, the current and next
 * level badges, the map name, the arrow over a targeted enemy, and the screens opened by buttons
 * or Escape. Each showMoveText call reads and extends floating_, so recent texts decide whether a
 * new one merges with an old one or in which row it starts. Level and map texts combine the theme
 * held by GameScript with the map tables. Escape goes through update, which first tries to close
 * the topmost screen and opens the exit screen only when no other screen is up.
 */
#include "game/battle/GameUIScript.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/input/input.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/battle/GameExitLayer.h"
#include "game/battle/GamePauseLayer.h"
#include "game/battle/GameResultLayer.h"
#include "game/battle/GameScript.h"
#include "game/battle/HeroScript.h"
#include "game/battle/ReliveLayer.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/common/RandomUtil.h"
#include "game/data/LanguageManager.h"
#include "game/data/Tables.h"
#include "game/enemies/EnemyScript.h"
#include "game/shell/Consts.h"
#include "game/shell/Global.h"
#include "game/shell/LayerManager.h"
#include "game/shell/SetLayer.h"

FH_REGISTER_COMPONENT(GameUIScript)

void GameUIScript::reflect(fh::Reflect<GameUIScript>& r) {
  r.field("demo_damegeValue", &GameUIScript::demo_damegeValue)
      .field("damegeValueParent", &GameUIScript::damegeValueParent)
      .field("changeMapMask", &GameUIScript::changeMapMask)
      .field("touchBlock", &GameUIScript::touchBlock)
      .field("bloods_trans", &GameUIScript::bloods_trans)
      .field("atkTargetJianTou", &GameUIScript::atkTargetJianTou)
      .field("curGuanQia", &GameUIScript::curGuanQia)
      .field("nextGuanQia", &GameUIScript::nextGuanQia)
      .field("text_mapName", &GameUIScript::text_mapName)
      .handler("onClickBack", &GameUIScript::onClickBack)
      .handler("onClickPause", &GameUIScript::onClickPause)
      .handler("onClickSet", &GameUIScript::onClickSet);
}

namespace {

fh::Color rgb255(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

}  // namespace

// Copies the demo text, places it near the target in canvas coordinates and lets tweens move,
// scale and finally destroy it. Without a demo text or a target nothing happens. A heal over a
// hero may end early by growing a text already on screen.
void GameUIScript::showMoveText(fh::GameObject* trans, const std::string& str, MoveTextType type) {
  if (!demo_damegeValue || !trans) return;
  const float now = fh::Time::time();
  // Entries whose text object is gone are dropped here, on the next call, because the tween that
  // destroys a text does not touch floating_. The loops below rely on it: the merge dereferences
  // f.text without a check.
  floating_.erase(std::remove_if(floating_.begin(), floating_.end(), [](const FloatingText& f) { return !f.text; }),
                  floating_.end());
  const HeroScript* hero = trans->getComponent<HeroScript>();
  const bool heal = type == MoveTextType::SuckBlood;
  const bool rightSide = hero && heal;
  char* end = nullptr;
  const long number = std::strtol(str.c_str(), &end, 10);
  // The whole string must be a number: "12" passes, while "12x" and an empty string do not. Other
  // strings are still shown, but never merged.
  const bool numeric = end && *end == '\0' && end != str.c_str();

  // A life-steal trickle: a heal while the hero's last one still pops adds to its number.
  if (hero && heal && numeric) {
    for (FloatingText& f : floating_) {
      if (f.target.get() != trans || !f.rightSide || now - f.born > 0.3f) continue;
      // The merge leaves born as it was, so a text takes in heals only for 0.3 s after it appeared
      // and a steady trickle still starts new ones. A heal of 5 followed 0.2 s later by one of 7
      // shows 12. Size and position stay those of the first heal.
      f.heal += static_cast<int>(number);
      if (auto* t = f.text->getComponent<fh::Text>()) t->setText(std::to_string(f.heal));
      return;
    }
  }
  // Texts of the same target and side younger than 0.6 s push the new one up a row, so that they
  // do not cover each other. The count is taken before the new text is added to floating_,
  // otherwise it would count itself.
  int lane = 0;
  for (const FloatingText& f : floating_)
    if (f.target.get() == trans && f.rightSide == rightSide && now - f.born < 0.6f) ++lane;
  // Three rows at most: with three recent texts the lane is 3 % 3 = 0, and the fourth starts at
  // the bottom again.
  lane %= 3;

  fh::GameObject* parent = damegeValueParent ? damegeValueParent.get() : &gameObject();
  fh::Ref<fh::GameObject> obj = fh::Prefab::clone(*demo_damegeValue, parent);
  if (!obj) return;
  obj->setActive(true);
  obj->transform().setLocalScale(0.0f);
  // The number is kept only for a numeric heal over a hero, the one kind later calls add to; for
  // the rest it stays 0.
  floating_.push_back({trans->ref(), obj, rightSide, now, rightSide && numeric ? static_cast<int>(number) : 0});

  // Over a hero the texts rise beside its bar, so that its own number stays readable; over
  // anything else straight above, as the HUD always did.
  fh::Vec2 offset{0, 100};
  int spread = 50;
  if (hero) {
    offset = {rightSide ? 130.0f : -130.0f, 70};
    spread = 20;
  }
  // Rows are 44 canvas units apart, so over a hero the lanes start 70, 114 and 158 above its
  // projected position.
  offset.y += 44.0f * static_cast<float>(lane);
  const fh::Camera* camera = Global::s_instance ? Global::s_instance->camera_world.get() : nullptr;
  fh::Vec2 ui = CommonUtil::WorldPosToUI(camera, trans->transform().position()) + offset;
  obj->transform().setLocalPosition({ui.x, ui.y, 0});

  float dx = static_cast<float>(RandomUtil::getRandom(-spread, spread, 0));
  // The move is relative to the position just set: 100 up and a random step sideways, at most
  // spread either way, so that texts born together drift apart.
  fh::Tween::moveLocal(obj, fh::Vec3{dx, 100, 0}, 0.2f).setRelative().setEase(fh::Ease::Linear);

  // A small heal (under 3 % of the hero's health) is written smaller.
  const float size = hero && heal && numeric && number * 100 < 3L * std::max(1, hero->getAllHP()) ? 0.7f : 1.0f;
  fh::Ref<fh::GameObject> keep = obj;
  // The three scale steps take 0.6 s together, the same span the lane count above looks back over;
  // change one and the other has to follow. The last step keeps the scale and only holds the text
  // on screen before it is destroyed.
  fh::Sequence::create()
      .append(fh::Tween::scale(obj, 1.5f * size, 0.2f).setEase(fh::Ease::Linear))
      .append(fh::Tween::scale(obj, 1.0f * size, 0.2f).setEase(fh::Ease::Linear))
      .append(fh::Tween::scale(obj, 1.0f * size, 0.2f).setEase(fh::Ease::Linear))
      .appendCallback([keep] {
        if (keep) fh::GameObject::destroy(keep);
      });

  auto* text = obj->getComponent<fh::Text>();
  if (text) text->setText(str);
  switch (type) {
    case MoveTextType::Damage:
      // Damage the hero takes reads apart from the damage it deals.
      if (text) text->setColor(hero ? rgb255(255, 120, 40) : rgb255(255, 0, 0));
      break;
    case MoveTextType::BaoJi:
      if (text) text->setColor(rgb255(160, 0, 0));
      // Replaces the zero scale given at creation, so that this type does not start from nothing
      // like the others.
      obj->transform().setLocalScale(1.5f);
      break;
    case MoveTextType::SuckBlood:
      if (text) text->setColor(rgb255(0, 255, 0));
      break;
    case MoveTextType::ResistDamage:
      if (text) text->setColor(rgb255(120, 39, 89));
      break;
  }
}

// Fills one badge, or hides it when the level lies outside 1 to allLevel. In a theme of 10 levels,
// level 10 asks for 11 as the next one, and that badge disappears together with its arrow. A theme
// without a table row counts as having 0 levels, which hides both badges.
void GameUIScript::setGuanQiaUI(int guanqia, fh::GameObject* trans) {
  if (!trans) return;
  int theme = GameScript::s_instance ? GameScript::s_instance->cur_Theme : 1;
  const MapData* map = MapEntity::getInstance()->getDataById(theme);
  if (!map) fh::log().error("GameUILayer: no row for theme {} in datas/map", theme);
  int allLevel = map ? map->allLevel : 0;
  const bool shown = guanqia > 0 && guanqia <= allLevel;
  CommonUtil::setShown(trans, shown);
  // The arrow between the badges points at the next one: with nothing to point at it goes too.
  if (trans == nextGuanQia.get())
    if (fh::GameObject* holder = trans->parent()) CommonUtil::setShown(holder->findChild("arrow"), shown);
  if (!shown) return;
  const MapLevelData* level = MapLevelEntity::getInstance()->getDataById(theme, guanqia);
  // A level without a row is treated as an ordinary one and shows its number.
  bool isBoss = level && level->isBoss == 1;
  fh::GameObject* text = trans->findChild("Text");
  fh::GameObject* icon = trans->findChild("icon_boss");
  CommonUtil::setShown(text, !isBoss);
  CommonUtil::setShown(icon, isBoss);
  if (!isBoss && text) {
    if (auto* t = text->getComponent<fh::Text>()) t->setText(std::to_string(guanqia));
  }
}

void GameUIScript::setGuanQia(int guanqia) {
  setGuanQiaUI(guanqia, curGuanQia.get());
  setGuanQiaUI(guanqia + 1, nextGuanQia.get());
}

float GameUIScript::barCeiling() const {
  const fh::GameObject* top = gameObject().findChild("top");
  const auto* rt = top ? top->getComponent<fh::RectTransform>() : nullptr;
  // With no "top" child the result is a height so large that it works as no limit.
  if (!rt) return 1e9f;
  return rt->canvasBounds().y - 30.0f;  // half a bar and a little air
}

void GameUIScript::showMapName() {
  fh::Text* text = text_mapName.get();
  if (!text) return;
  const MapData* map = MapEntity::getInstance()->getDataById(GameScript::s_instance ? GameScript::s_instance->cur_Theme : 1);
  text->setText(map ? LanguageManager::getValueByKey(map->name) : std::string());
}

// Puts the arrow 0.6 world units above the enemy's blood bar, or hides it for no enemy, no
// EnemyScript or no bar. The position is taken once per call, so following a moving enemy needs
// repeated calls.
void GameUIScript::setAtkTarget(fh::GameObject* enemy) {
  if (!atkTargetJianTou) return;
  EnemyScript* script = enemy ? enemy->getComponent<EnemyScript>() : nullptr;
  fh::GameObject* bar = script ? script->blood_trans.get() : nullptr;
  if (!enemy || !bar) {
    atkTargetJianTou->setActive(false);
    return;
  }
  atkTargetJianTou->setActive(true);
  atkTargetJianTou->transform().setPosition(bar->transform().position() + fh::Vec3{0, 0.6f, 0});
}

void GameUIScript::setTouchBlockIsShow(bool isShow) {
  if (touchBlock) touchBlock->setActive(isShow);
}

void GameUIScript::onClickBack() {
  AudioScript::playClick();
  LayerManager::showLayer(LayerManager::Layer::GameExitLayer, true, false);
}

void GameUIScript::onClickPause() {
  AudioScript::playClick();
  LayerManager::showLayer(LayerManager::Layer::GamePauseLayer, false, false);
}

void GameUIScript::onClickSet() {
  AudioScript::playClick();
  LayerManager::showLayer(LayerManager::Layer::SetLayer, true, false);
}

// Tells whether an active screen other than this HUD is a direct child of either canvas. Without a
// Global there are no canvases to search and the answer is false.
bool GameUIScript::isPopupOpen() const {
  const Global* root = Global::s_instance.get();
  if (!root) return false;
  for (const fh::GameObject* canvas : {root->canvas.get(), root->canvas_high.get()}) {
    if (!canvas) continue;
    for (const auto& child : canvas->children()) {
      const fh::GameObject* layer = child.get();
      if (!layer || layer == &gameObject() || !layer->activeSelf()) continue;
      // Every screen is a LayerBase or one of the plain screen components; the debug panel is
      // found by name so that the battle does not depend on it.
      if (layer->getComponent<LayerBase>() || layer->getComponent<GamePauseLayer>() ||
          layer->getComponent<GameResultLayer>() || layer->getComponent<ReliveLayer>() ||
          layer->getComponent("DebugLayer"))
        return true;
    }
  }
  return false;
}

// Returns true only if it closed a screen. False means either that nothing is open or that the
// topmost screen has to stay; update tells the two apart with isPopupOpen.
bool GameUIScript::closeTopScreen() {
  const Global* root = Global::s_instance.get();
  if (!root) return false;
  // The high canvas draws over the battle canvas: its screens are the topmost.
  for (const fh::GameObject* canvas : {root->canvas_high.get(), root->canvas.get()}) {
    if (!canvas) continue;
    // Runs from the last child to the first, since later siblings draw over earlier ones.
    for (size_t i = canvas->childCount(); i-- > 0;) {
      fh::GameObject* layer = canvas->child(i);
      // A layer already being destroyed may still be in the child list; skipping it lets the next
      // press reach the screen beneath.
      if (!layer || layer == &gameObject() || layer->isDestroying() || !layer->activeSelf()) continue;
      // The closable screens are tested before the general LayerBase check below, which would
      // return false for any of them derived from it.
      if (auto* set = layer->getComponent<SetLayer>()) {
        set->onClickClose();
        return true;
      }
      if (auto* pause = layer->getComponent<GamePauseLayer>()) {
        pause->onClickClose();
        return true;
      }
      if (auto* exit = layer->getComponent<GameExitLayer>()) {
        exit->onClickCancel();
        return true;
      }
      // A screen that waits for a choice or a tap (buff choice, result, revive, the tutorial's
      // talk box) stays: Escape closes nothing beneath it either.
      if (layer->getComponent<LayerBase>() || layer->getComponent<GameResultLayer>() ||
          layer->getComponent<ReliveLayer>() || layer->getComponent("DebugLayer"))
        return false;
    }
  }
  return false;
}

void GameUIScript::update() {
  if (!fh::Input::getKeyDown("Escape")) return;
  const GameScript* game = GameScript::s_instance.get();
  if (!game || game->isGameOver) return;
  // The order matters: closing comes first and ends the press, so one Escape never closes a screen
  // and opens the exit screen as well. The second test stops at screens that closeTopScreen left
  // open.
  if (closeTopScreen() || isPopupOpen()) return;
  onClickBack();
}

void GameUIScript::onCreated() {
  s_instance = ref<GameUIScript>();
  // The map name is written by code, so it has to be looked up again whenever the language
  // changes.
  LanguageManager::addListener(*this, [this] { showMapName(); });
}

void GameUIScript::start() {
  showMapName();  // the battle is set up by now: its theme is known
  if (!Consts::isAdaptLiuHai) return;
  const float a = CommonUtil::notchHeightInCanvas();
  if (a <= 0) return;
  fh::GameObject* top = gameObject().findChild("top");
  auto* rt = top ? top->getComponent<fh::RectTransform>() : nullptr;
  if (!rt) return;
  // Adds the notch to the present height, for example 100 + 40 = 140, so it must run only once per
  // HUD: a second run would add the notch again.
  rt->setHeight(rt->height() + a);
}
