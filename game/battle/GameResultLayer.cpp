/*
 * Works out, shows and pays the reward of a battle, then leads back to the menu. init does the
 * first part: it decides between the two looks, adds up the table rows, applies the hero's bonuses
 * and pays once, guarded by isPaid. It needs the battle and its hero still alive, because the
 * bonuses come from them. onClickClose destroys the screen, the HUD and the battle in its callback
 * and only then shows the menu.
 */
#include "game/battle/GameResultLayer.h"

#include <string>

#include "engine/core/log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/battle/GameScript.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/HeroScript.h"
#include "game/battle/RockerScript.h"
#include "game/common/AtlasUtil.h"
#include "game/common/AudioScript.h"
#include "game/data/LanguageManager.h"
#include "game/data/MapLevelEntity.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"
#include "game/enemies/EnemyManager.h"
#include "game/shell/Global.h"
#include "game/shell/LayerManager.h"
#include "game/shell/MainLayer.h"

FH_REGISTER_COMPONENT(GameResultLayer)

void GameResultLayer::reflect(fh::Reflect<GameResultLayer>& r) {
  r.field("Text_level", &GameResultLayer::Text_level)
      .field("Text_gold", &GameResultLayer::Text_gold)
      .field("Text_exp", &GameResultLayer::Text_exp)
      .readable("isPaid", [](const GameResultLayer& l) { return l.isPaid; })
      .readable("isCleared", [](const GameResultLayer& l) { return l.isCleared; })
      .handler("onClickClose", &GameResultLayer::onClickClose);
}

namespace {

// The two looks of the screen, on the parts its template has.
void showOutcome(fh::GameObject& layer, bool cleared) {
  // Hidden by scale 0, so the object stays active and a later call can show it again.
  if (fh::GameObject* rays = layer.findChild("rays")) rays->transform().setLocalScale(cleared ? 1.0f : 0.0f);
  for (const char* star : {"bg/star_l", "bg/star_r"})
    if (fh::GameObject* o = layer.findChild(star))
      if (auto* img = o->getComponent<fh::Image>()) img->setSprite(AtlasUtil::getAtlas_main(), cleared ? "star_on" : "star_off");
  // White leaves the banner image in its own colours; the other colour tints it.
  if (fh::GameObject* title = layer.findChild("bg/title"))
    if (auto* img = title->getComponent<fh::Image>()) img->setColor(cleared ? fh::Color{1, 1, 1, 1} : fh::Color{0.55f, 0.62f, 0.74f, 1});
  if (fh::GameObject* o = layer.findChild("bg/outcome"))
    if (auto* t = o->getComponent<fh::Text>()) {
      t->setText(LanguageManager::getValueByKey(cleared ? "result_cleared" : "result_again"));
      t->setColor(cleared ? fh::Color{0.94f, 0.54f, 0, 1} : fh::Color{0.42f, 0.48f, 0.58f, 1});
    }
}

}  // namespace

void GameResultLayer::init(int theme, int level) {
  if (fh::Text* t = Text_level.get()) t->setText(LanguageManager::getValueByKey("result_level", std::to_string(level)));
  const MapData* map = MapEntity::getInstance()->getDataById(theme);
  GameScript* battle = GameScript::s_instance.get();
  HeroScript* hero = battle ? battle->myHeroScript.get() : nullptr;
  // In a theme of 10 levels, level 10 counts as cleared and level 9 does not. The hero is checked
  // too, because gameResult also reports the last level when the hero died with no enemy left. An
  // unknown theme is never cleared.
  isCleared = map && level >= map->allLevel && !(hero && hero->isDie);
  showOutcome(gameObject(), isCleared);

  int gold = 0;
  int exp = 0;
  for (const MapLevelData& row : MapLevelEntity::getInstance()->dataList) {
    // The reward is a sum over the levels passed: level 3 adds the rows 1, 2 and 3 of the theme.
    if (row.theme != theme || row.level > level) continue;
    gold += row.add_gold;
    exp += row.add_exp;
  }
  GameScript* game = GameScript::s_instance.get();
  if (HeroScript* me = game ? game->myHeroScript.get() : nullptr) {
    // The bonus is a share of the plain sum, cut to a whole number before it is added: 0.25 on a
    // sum of 50 adds 12 and gives 62.
    if (exp > 0) exp += static_cast<int>(me->addGameResultExp * static_cast<float>(exp));
    if (gold > 0) gold += static_cast<int>(me->addGameResultGold * static_cast<float>(gold));
  }

  // The labels are written before the payment check, so a repeated init still shows the amounts.
  if (fh::Text* t = Text_exp.get()) t->setText("+" + std::to_string(exp));
  if (fh::Text* t = Text_gold.get()) t->setText("+" + std::to_string(gold));

  // Paid as the screen opens, once: a second init (a battle ending twice) shows but pays nothing.
  if (isPaid) {
    fh::log().error("GameResultLayer.init: the result has already been paid; theme {} level {} not paid again", theme,
                    level);
    return;
  }
  isPaid = true;
  UserData* user = UserData::getInstance();
  user->addUserExp(exp);
  user->changeMaterial(MaterialType::Gold, gold);
}

void GameResultLayer::onClickClose() {
  // A second tap while the panel shrinks would bring the menu up twice.
  if (isClosing) return;
  isClosing = true;
  AudioScript::playClick();
  fh::Ref<fh::GameObject> self = gameObject().ref();
  // The callback destroys this component's own object first, so it works from the ref and the
  // static instances and never from this.
  LayerManager::layerCloseAni(gameObject().findChild("bg"), [self] {
    fh::GameObject::destroy(self);
    if (GameUIScript* hud = GameUIScript::s_instance.get()) fh::GameObject::destroy(&hud->gameObject());
    if (GameScript* game = GameScript::s_instance.get()) fh::GameObject::destroy(&game->gameObject());
    // The enemy list is static and outlives the battle object, so its entries are dropped here
    // rather than carried into the next battle.
    EnemyManager::list.clear();
    // Back to the menu, its music and its tutorial step; one menu however the close was reached.
    if (!MainLayer::s_instance) {
      fh::GameObject* shown = LayerManager::showLayer(LayerManager::Layer::MainLayer, true, false);
      if (MainLayer* menu = shown ? shown->getComponent<MainLayer>() : nullptr)
        menu->enterMainLayer();
      else
        fh::log().error("GameResultLayer: the main menu could not be shown after the battle");
    }
    // GameScript::start switched this world off for the battle, so it is switched on again here.
    if (Global* root = Global::s_instance.get())
      if (fh::GameObject* mainWorld = root->mainWorld.get()) mainWorld->setActive(true);
  });
}

void GameResultLayer::start() {
  RockerScript::hold(&gameObject());
  LayerManager::layerShowAni(gameObject().findChild("bg"));
}
