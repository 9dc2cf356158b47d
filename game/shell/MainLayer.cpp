/*
 * Drives the main menu: the top bar, the hero on the 3D stage, the map strip, the tab bar, the
 * tutorial and the way into a battle. onCreated publishes the instance, start fills the screen
 * from the profile and records the resting positions that later animations return to, and update
 * handles Escape, hero turning and the tab change in progress. Tab clicks pass through clickTab,
 * with isChangeTabing refusing new ones until the widths have settled. A battle starts from
 * enterGame or, for two players, from onNetEvent, and the menu destroys itself once the start has
 * succeeded.
 */
#include "game/shell/MainLayer.h"

#include <algorithm>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleStart.h"
#include "game/battle/HeroScript.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/AchievementEntity.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/LanguageManager.h"
#include "game/data/MapEntity.h"
#include "game/data/UserData.h"
#include "game/data/UserLevelEntity.h"
#include "game/net/MatchLayer.h"
#include "game/net/NetEventManager.h"
#include "game/net/NetLog.h"
#include "game/net/protocol/Messages.h"
#include "game/progression/AchievementLayer.h"
#include "game/progression/HeroLayer.h"
#include "game/progression/RewardLayer.h"
#include "game/progression/ShopLayer.h"
#include "game/shell/ChoiceMapLayer.h"
#include "game/shell/ChoiceModeLayer.h"
#include "game/shell/Consts.h"
#include "game/shell/Global.h"
#include "game/shell/GuideFingerLayer.h"
#include "game/shell/GuideTalkLayer.h"
#include "game/shell/RankLayer.h"
#include "game/shell/SetLayer.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(MainLayer)

namespace {

// The chosen tab's label colour, (134, 96, 67) in 8-bit channels.
const fh::Color kCurTabTextColor{134.0f / 255.0f, 96.0f / 255.0f, 67.0f / 255.0f, 1.0f};
constexpr float kTabIconTime = 0.19444445f;
constexpr int kMapCount = 5;  // the stage strip holds map1..map5

// Accepts null and passes it on, so callers can feed in a lookup result and test once.
fh::RectTransform* rectOf(fh::GameObject* obj) { return obj ? obj->getComponent<fh::RectTransform>() : nullptr; }

// Reads through obj unchecked, so the caller has to test the pointer first.
fh::Vec2 localXY(fh::GameObject* obj) {
  const fh::Vec3 p = obj->transform().localPosition();
  return {p.x, p.y};
}

// A shown layer's own component, or none (the template's error is logged by showLayer).
template <class T>
T* showLayerAs(LayerManager::Layer layer) {
  // Shown on the high canvas and not listed in lastLayer, so closeAllLayer leaves these layers
  // open.
  fh::GameObject* shown = LayerManager::showLayer(layer, true, false);
  return shown ? shown->getComponent<T>() : nullptr;
}

}  // namespace

void MainLayer::reflect(fh::Reflect<MainLayer>& r) {
  // The strings are the names templates bind to, so renaming one here means changing the templates
  // as well.
  r.field("text_name", &MainLayer::text_name)
      .field("text_level", &MainLayer::text_level)
      .field("text_gold", &MainLayer::text_gold)
      .field("text_diamond", &MainLayer::text_diamond)
      .field("btn_startGame", &MainLayer::btn_startGame)
      .field("btn_map", &MainLayer::btn_map)
      .field("level_progress_bg", &MainLayer::level_progress_bg)
      .field("level_progress_front", &MainLayer::level_progress_front)
      .field("expInfoPanel", &MainLayer::expInfoPanel)
      .field("bottomTabs", &MainLayer::bottomTabs)
      .field("tab_bg", &MainLayer::tab_bg)
      .field("rotateHeroArea", &MainLayer::rotateHeroArea)
      .field("zuanshiEffect", &MainLayer::zuanshiEffect)
      .field("fewGoldEffect", &MainLayer::fewGoldEffect)
      .field("manyGoldEffect", &MainLayer::manyGoldEffect)
      .readable("isChangeTabing", [](const MainLayer& m) { return m.isChangeTabing; })
      .readable("isChangeMaping", [](const MainLayer& m) { return m.isChangeMaping; })
      .readable("canRotateHeroArea", [](const MainLayer& m) { return m.canRotateHeroArea; })
      .readable("curBottomTab", [](const MainLayer& m) { return static_cast<int>(m.curBottomTab); })
      .readable("shownHeroId", [](const MainLayer& m) { return m.shownHeroId_; })
      .handler("onClickStartGame", &MainLayer::onClickStartGame)
      .handler("onClickShowExpInfoPanel", &MainLayer::onClickShowExpInfoPanel)
      .handler("onClickCloseExpInfoPanel", &MainLayer::onClickCloseExpInfoPanel)
      .handler("onClickSet", &MainLayer::onClickSet)
      .handler("onClickMap", &MainLayer::onClickMap)
      .handler("onClickAchievement", &MainLayer::onClickAchievement)
      .handler("onClickHero", &MainLayer::onClickHero)
      .handler("onClickMain", &MainLayer::onClickMain)
      .handler("onClickShop", &MainLayer::onClickShop)
      .handler("onClickRank", &MainLayer::onClickRank)
      .handler("onInvokeSecond", &MainLayer::onInvokeSecond);
}

// ---- life cycle ---------------------------------------------------------------------------------

void MainLayer::onCreated() {
  s_instance = ref<MainLayer>();
  if (Global* root = Global::s_instance.get()) mainWorld = root->mainWorld;
  // The menu world is off while a battle runs, so a menu made afterwards has to switch it on
  // again.
  if (fh::GameObject* world = mainWorld.get()) world->setActive(true);
  // The background's size is the full length of the experience bar. It is measured here because
  // refreshUI, called from start, already scales the front bar from it.
  if (fh::RectTransform* bar = rectOf(level_progress_bg.get())) levelProgressSize = bar->size();
}

void MainLayer::start() {
  // A menu made again after a battle takes the name over; the one it replaces is gone by then.
  fh::Ref<MainLayer> self = ref<MainLayer>();
  // The callback goes through a reference, so a message that arrives after this menu is destroyed
  // finds nothing and is dropped.
  NetEventManager::addEvent(NetEventName::MainLayer, [self](const std::string& data) {
    if (MainLayer* menu = self.get()) menu->onNetEvent(data);
  });
  refreshUI();

  // The profile reads a stored hero or map without a row as the first one (and logs it once).
  UserData* user = UserData::getInstance();
  showHero(user->getCurUseHeroId());
  // Has to be the call without animation: the id equals the stored one, and the animated form
  // returns early in that case without placing the strip.
  changeMap(user->getCurMapId(), false);

  // Saves the icons' local positions in child order before an effect has moved them.
  // showCurrencyEffect puts icon i back on entry i, so the order of the children must not change
  // afterwards.
  auto recordHomes = [](fh::GameObject* container, std::vector<fh::Vec3>& homes) {
    if (!container) return;
    for (const auto& icon : container->children()) homes.push_back(icon->transform().localPosition());
  };
  recordHomes(zuanshiEffect.get(), zuanshiEffectPos);
  recordHomes(fewGoldEffect.get(), fewGoldEffectPos);
  recordHomes(manyGoldEffect.get(), manyGoldEffectPos);

  if (Consts::isAdaptLiuHai) {
    const float extra = CommonUtil::notchHeightInCanvas();
    if (fh::RectTransform* top = rectOf(gameObject().findChild("top")); top && extra > 0)
      top->setHeight(top->height() + extra);
  }

  if (fh::GameObject* mainTab = bottomTabs ? bottomTabs->findChild("btn_main") : nullptr) beforeTabBtn = mainTab->ref();
  // Laid out before the highlight is placed, because the layout moves btn_main and the highlight
  // takes its x from there.
  layoutBottomTabs();
  if (fh::GameObject* highlight = tab_bg.get(); highlight && beforeTabBtn) {
    fh::Vec3 p = highlight->transform().position();
    highlight->transform().setPosition({beforeTabBtn->transform().position().x, p.y, 0});
  }
  // Resting places of the two main page buttons. They are read before clickTab can shift the
  // buttons, since its slide-in ends at these points.
  if (btn_startGame) btnStartGamePos = localXY(btn_startGame.get());
  if (btn_map) btnMapPos = localXY(btn_map.get());

  invokeRepeating("onInvokeSecond", 1.0f, 1.0f);
}

void MainLayer::update() {
  if (fh::Input::getKeyDown("Escape")) closeTopPopup();
  spinHero();
  // Runs once a frame for as long as a change lasts, so the tab change is counted in frames and
  // not in seconds.
  if (isChangeTabing) stepTabChange();
}

// ---- top bar ------------------------------------------------------------------------------------

void MainLayer::refreshUI() {
  UserData* user = UserData::getInstance();
  const int level = user->getUserLevel();
  if (fh::Text* t = text_name.get()) t->setText(user->getName());
  if (fh::Text* t = text_level.get()) t->setText(std::to_string(level));
  if (fh::Text* t = text_gold.get()) t->setText(longNumToStr(user->getMaterial(MaterialType::Gold)));
  if (fh::Text* t = text_diamond.get()) t->setText(longNumToStr(user->getMaterial(MaterialType::Diamond)));

  // Share of the bar to fill: the player's experience over the amount in the next level's row.
  // With 50 experience and 200 in that row the front bar gets a quarter of the width. At the top
  // level, or when the next row is missing or holds 0, the bar stays full, which also avoids
  // dividing by zero.
  float ratio = 1.0f;
  if (level < user->getMaxLevel()) {
    const UserLevelData* next = UserLevelEntity::getInstance()->getDataById(level + 1);
    ratio = next && next->exp != 0 ? static_cast<float>(user->getUserExp()) / static_cast<float>(next->exp) : 1.0f;
  }
  if (fh::RectTransform* front = rectOf(level_progress_front.get()))
    front->setSize({ratio * levelProgressSize.x, levelProgressSize.y});

  checkRedPointAchievement();
  checkRedPointShop();
}

std::string MainLayer::longNumToStr(int num) {
  // One w is 10000. 9999 is written out in digits, 25000 goes on to the formatter as 2.5 and gets
  // a "w" behind it, and from 1000000 the text is fixed.
  if (num >= 1000000) return "99w+";
  if (num < 10000) return std::to_string(num);
  return CommonUtil::baoliuxiaoshu(static_cast<float>(num) / 10000.0f, 1) + "w";
}

void MainLayer::onClickShowExpInfoPanel() {
  AudioScript::playClick();
  fh::GameObject* panel = expInfoPanel.get();
  if (!panel) return;
  // The panel is hidden by scale, not by deactivating it. closeTopPopup reads that scale to tell
  // whether it is open, so opening and closing have to keep using it.
  panel->transform().setLocalScale(1.0f);
  fh::GameObject* bg = panel->findChild("bg");
  fh::Text* exp = panel->findChild("bg/exp") ? panel->findChild("bg/exp")->getComponent<fh::Text>() : nullptr;
  if (exp) exp->setText("");
  if (bg) {
    bg->transform().setLocalScale(0.0f);
    fh::Tween::scale(bg, 1.0f, 0.2f);
  }
  UserData* user = UserData::getInstance();
  const int level = user->getUserLevel();
  const bool atMax = level >= user->getMaxLevel();
  // Below the top level the requirement comes from the next level's row, as in refreshUI; at the
  // top level the player's own row is used, and the caption is replaced further down.
  const UserLevelData* row = UserLevelEntity::getInstance()->getDataById(atMax ? level : level + 1);
  if (exp) exp->setText(std::to_string(user->getUserExp()) + "/" + std::to_string(row ? row->exp : 0));
  if (atMax)
    if (fh::GameObject* text = panel->findChild("bg/Text"))
      if (auto* t = text->getComponent<fh::Text>()) t->setText(LanguageManager::getValueByKey("user_max_level"));
}

void MainLayer::onClickCloseExpInfoPanel() {
  fh::GameObject* panel = expInfoPanel.get();
  if (!panel) return;
  fh::Ref<fh::GameObject> panelRef = panel->ref();
  fh::GameObject* bg = panel->findChild("bg");
  if (!bg) {
    panel->transform().setLocalScale(0.0f);
    return;
  }
  // The panel's scale drops to 0 after the background has shrunk, so for those 0.2 s it still
  // counts as open. The reference covers a menu destroyed in the meantime.
  fh::Tween::scale(bg, 0.0f, 0.2f).onComplete([panelRef] {
    if (fh::GameObject* p = panelRef.get()) p->transform().setLocalScale(0.0f);
  });
}

// ---- red points ---------------------------------------------------------------------------------

void MainLayer::checkRedPoint() {
  checkRedPointAchievement();
  checkRedPointShop();
}

void MainLayer::checkRedPointShop() {
  if (fh::GameObject* point = gameObject().findChild("bottom/bottomTabs/btn_shop/icon/redPoint"))
    point->transform().setLocalScale({0, 1, 1});
}

// Shows the mark when at least one achievement is met but not yet collected. What param1 means
// depends on the type: a player level for 1, a number of kills for 2, a map id for 3, where the
// levels passed must reach that map's allLevel. A missing map row or another type counts as not
// met. The mark is hidden by an x scale of 0, so the object stays active.
void MainLayer::checkRedPointAchievement() {
  UserData* user = UserData::getInstance();
  const int level = user->getUserLevel();
  bool ready = false;
  for (const AchievementData& a : AchievementEntity::getInstance()->dataList) {
    bool met = false;
    switch (a.type) {
      case 1: met = level >= a.param1; break;
      case 2: met = user->getKillEnemy() >= a.param1; break;
      case 3:
        if (const MapData* map = MapEntity::getInstance()->getDataById(a.param1))
          met = user->getPassMapLevel(map->id) >= map->allLevel;
        break;
      default: break;
    }
    if (met && !user->checkAchievementIsGet(a.id)) {
      // One uncollected achievement is enough to light the mark, so the rest need no check.
      ready = true;
      break;
    }
  }
  if (fh::GameObject* point = gameObject().findChild("bottom/bottomTabs/btn_achievement/icon/redPoint"))
    point->transform().setLocalScale({ready ? 1.0f : 0.0f, 1, 1});
}

void MainLayer::onInvokeSecond() { checkRedPointShop(); }

// ---- the preview hero ---------------------------------------------------------------------------

void MainLayer::showHero(int id) {
  // Stores the choice and then shows it; putHeroOnStage alone changes the stage and leaves the
  // stored choice as it is.
  UserData::getInstance()->setCurUseHeroId(id);
  putHeroOnStage(id);
}

void MainLayer::putHeroOnStage(int id) {
  // Set before anything can fail, because the skin and weapon loaders below look the hero up by
  // this id. enterGame also uses it, so a one-player battle starts with the hero last put on
  // stage.
  shownHeroId_ = id;
  Global* root = Global::s_instance.get();
  fh::GameObject* point = root ? root->heroPoint.get() : nullptr;
  if (!point) {
    fh::log().error("MainLayer.showHero: the application root has no heroPoint; hero {} not shown", id);
    return;
  }
  // The first child (the stage's shadow) stays.
  for (size_t i = 1; i < point->childCount(); ++i) fh::GameObject::destroy(point->child(i));
  // Cleared before the new copy is made, so a failed load leaves no reference to the hero just
  // destroyed and the two loaders do nothing.
  heroObj = {};

  // The menu's "Prefabs/Hero/hero" + id is the battle's own hero template: one template per hero,
  // copied here whole and stripped of what only a battle uses.
  const std::string path = GameScript::heroTemplatePath(id);
  fh::Ref<fh::GameObject> hero = fh::Prefab::instantiate(path, point);
  if (!hero) {
    fh::log().error("MainLayer.showHero: no hero template {}", path);
    return;
  }
  heroObj = hero;
  hero->transform().setEulerAngles({0, 180, 0});
  // Disabled at once, destroyed at the end of the frame: the battle parts never start here.
  for (fh::Component* part : {static_cast<fh::Component*>(hero->getComponent<HeroScript>()),
                              static_cast<fh::Component*>(hero->getComponent<fh::CharacterController>())}) {
    // A template may lack either part, in which case the lookup gives null.
    if (!part) continue;
    part->setEnabled(false);
    fh::Component::destroy(part);
  }
  if (fh::GameObject* blood = hero->findChild("blood")) fh::GameObject::destroy(blood);
  loadHeroMaterial();
  loadHeroWeapon();
}

void MainLayer::loadHeroMaterial() {
  if (fh::GameObject* hero = heroObj.get()) HeroScript::dressSkin(*hero, shownHeroId_);
}

void MainLayer::loadHeroWeapon() {
  // The weapon is the one the profile holds for the hero on stage, which need not be the hero
  // stored as the current choice.
  if (fh::GameObject* hero = heroObj.get())
    HeroScript::showWeapon(*hero, UserData::getInstance()->getHeroCurUseWeapon(shownHeroId_));
}

void MainLayer::spinHero() {
  Global* root = Global::s_instance.get();
  fh::GameObject* point = root ? root->heroPoint.get() : nullptr;
  fh::GameObject* area = rotateHeroArea.get();
  // Also ends a drag in progress, so when turning is allowed again a new press on the stage is
  // needed.
  if (!canRotateHeroArea || !point || !area || !root->canvas_high) {
    isRotatingHero_ = false;
    return;
  }
  const fh::Vec2 mouse = fh::Input::mousePosition();
  const bool inside = CommonUtil::mousePosIsInContent(root->canvas_high.get(), area);
  if (fh::Input::getMouseButtonDown(0)) {
    // Only a drag that begins on the stage turns the hero (not one that starts on a button).
    isRotatingHero_ = inside;
    if (inside) beforeMousePos = mouse;
    return;
  }
  if (!fh::Input::getMouseButton(0)) {
    isRotatingHero_ = false;
    return;
  }
  // Leaving the area holds the drag without ending it: beforeMousePos keeps the last point inside,
  // and on return the hero turns by the distance from there.
  if (!isRotatingHero_ || !inside) return;
  // Half a unit of rotation for each unit of pointer travel, in the opposite sense: 40 to the
  // right gives -20 about y. The stage point is turned, not the hero, so the angle carries over
  // when another hero is put there.
  point->transform().rotate({0, (mouse.x - beforeMousePos.x) * -0.5f, 0});
  beforeMousePos = mouse;
}

// ---- the stage strip ----------------------------------------------------------------------------

void MainLayer::changeMap(int mapId, bool hasAni) {
  UserData* user = UserData::getInstance();
  // Compares with the stored map, so it has to run before changeCurMapId at the end of this
  // method.
  if (hasAni && mapId == user->getCurMapId()) return;
  isChangeMaping = true;
  fh::GameObject* world = mainWorld.get();
  fh::GameObject* heroPoint = world ? world->findChild("heroPoint") : nullptr;
  fh::GameObject* strip = world ? world->findChild("MainMapPoint") : nullptr;
  if (hasAni && heroPoint && strip) {
    fh::Ref<MainLayer> self = ref<MainLayer>();
    // The hero point rises for 0.3 s, the strip slides for 3 s, and then the hero point comes down
    // for 0.3 s. The flag is cleared when the strip has arrived, so the map button works again
    // after 3.3 s while the hero is still coming down.
    fh::Sequence::create()
        .append(fh::Tween::moveLocalY(heroPoint, 30.0f, 0.3f).setEase(fh::Ease::InOutCubic))
        .append(
            fh::Tween::moveLocalX(strip, 12.0f - 12.0f * static_cast<float>(mapId), 3.0f).setEase(fh::Ease::InOutCubic))
        .appendCallback([self] {
          if (MainLayer* menu = self.get()) menu->isChangeMaping = false;
        })
        .append(fh::Tween::moveLocalY(heroPoint, 0.0f, 0.3f).setEase(fh::Ease::InOutCubic));
  } else {
    // Also taken when an animation was asked for but the hero point or the strip is missing. It
    // clears isChangeMaping, which would otherwise keep onClickMap locked.
    placeMapStage(mapId);
  }
  // Stored at once, without waiting for the slide, so code that reads the profile during the
  // animation already gets the new map.
  user->changeCurMapId(mapId);
}

void MainLayer::placeMapStage(int mapId) {
  fh::GameObject* world = mainWorld.get();
  // Stages stand 12 units apart along x and map 1 sits at 0: map 3 gives 12 - 36 = -24, which
  // brings the third stage to where the first one was.
  if (fh::GameObject* strip = world ? world->findChild("MainMapPoint") : nullptr)
    strip->transform().setLocalPosition({12.0f - 12.0f * static_cast<float>(mapId), 0, 0});
  isChangeMaping = false;
}

// ---- currency fly effects -----------------------------------------------------------------------

void MainLayer::showZuanShiEffect(fh::Vec3 startPos, fh::Vec3 endPos) {
  showCurrencyEffect(zuanshiEffect.get(), zuanshiEffectPos, startPos, endPos);
}

void MainLayer::showFewGoldEffect(fh::Vec3 startPos, fh::Vec3 endPos) {
  showCurrencyEffect(fewGoldEffect.get(), fewGoldEffectPos, startPos, endPos);
}

void MainLayer::showManyGoldEffect(fh::Vec3 startPos, fh::Vec3 endPos) {
  showCurrencyEffect(manyGoldEffect.get(), manyGoldEffectPos, startPos, endPos);
}

void MainLayer::showCurrencyEffect(fh::GameObject* container, const std::vector<fh::Vec3>& homes, fh::Vec3 startPos,
                                   fh::Vec3 endPos) {
  if (!container) return;
  // Limits the loops to icons that have a recorded home, so a child added after start is left
  // alone and homes is not read past its end.
  const size_t count = std::min(container->childCount(), homes.size());
  for (size_t i = 0; i < count; ++i) {
    fh::GameObject* icon = container->child(i);
    fh::Tween::killTweensOf(icon);  // an effect replayed before the last one landed starts over
    icon->transform().setLocalPosition(homes[i]);
    icon->transform().setLocalScale(1.0f);
  }
  // The container moves after the icons are back on their local homes, so the whole group appears
  // around startPos in its original arrangement.
  container->transform().setPosition(startPos);
  container->transform().setLocalScale(1.0f);
  for (size_t i = 0; i < count; ++i) {
    fh::GameObject* icon = container->child(i);
    // Later icons fly longer, which spreads the landings: the first arrives after 0.4 s, the
    // second after 0.55 s, the third after 0.7 s.
    const float duration = 0.4f + 0.15f * static_cast<float>(i);
    fh::Ref<fh::GameObject> iconRef = icon->ref();
    fh::Sequence::create()
        .append(fh::Tween::move(icon, endPos, duration).setEase(fh::Ease::InSine))
        .join(fh::Tween::scale(icon, 0.5f, duration).setEase(fh::Ease::InSine))
        .onComplete([iconRef] {
          if (fh::GameObject* landed = iconRef.get()) landed->transform().setLocalScale(0.0f);
        });
  }
}

// ---- the tab bar --------------------------------------------------------------------------------

void MainLayer::layoutBottomTabs() {
  // The buttons stand side by side, centred, each as wide as its rectangle is now.
  fh::GameObject* tabs = bottomTabs.get();
  if (!tabs) return;
  float total = 0;
  for (const auto& button : tabs->children())
    if (fh::RectTransform* rt = rectOf(button.get())) total += rt->width();
  // Starts at the left edge of the centred row and puts each button in the middle of its own
  // width. Widths of 100, 150 and 100 give a start of -175 and positions -125, 0 and 125.
  float left = -total / 2.0f;
  for (const auto& button : tabs->children()) {
    fh::RectTransform* rt = rectOf(button.get());
    if (!rt) continue;
    const fh::Vec3 p = button->transform().localPosition();
    button->transform().setLocalPosition({left + rt->width() / 2.0f, p.y, p.z});
    left += rt->width();
  }
}

// Moves kTabStep of width from the old tab to the new one, so the row keeps its total length while
// the highlight follows the growing button. When the new tab reaches kCurTabWidth the change ends
// and that tab becomes the one to shrink next time.
void MainLayer::stepTabChange() {
  fh::RectTransform* before = rectOf(beforeTabBtn.get());
  fh::RectTransform* cur = rectOf(curTabBtn.get());
  if (!cur) {
    // Without a button to grow the change could not finish, and a flag left set would block
    // further tab clicks.
    isChangeTabing = false;
    return;
  }
  if (before) before->setWidth(before->width() - kTabStep);
  cur->setWidth(cur->width() + kTabStep);
  layoutBottomTabs();
  if (fh::GameObject* highlight = tab_bg.get()) {
    const fh::Vec3 p = highlight->transform().position();
    highlight->transform().setPosition({curTabBtn->transform().position().x, p.y, 0});
  }
  if (cur->width() >= kCurTabWidth) {
    isChangeTabing = false;
    beforeTabBtn = curTabBtn;
  }
}

// The numeric value of BottomTab is the index of the button under bottomTabs, so the order of
// those children and the enumeration have to agree. This sets the colours, icon sizes and main
// page buttons at once and leaves the widths to stepTabChange.
void MainLayer::clickTab(BottomTab bottomTab) {
  if (isChangeTabing || bottomTab == curBottomTab) return;
  fh::GameObject* tabs = bottomTabs.get();
  if (!tabs) return;
  const size_t chosen = static_cast<size_t>(bottomTab);
  for (size_t i = 0; i < tabs->childCount(); ++i) {
    fh::GameObject* button = tabs->child(i);
    if (fh::GameObject* label = button->findChild("Text"))
      if (auto* text = label->getComponent<fh::Text>())
        text->setColor(i == chosen ? kCurTabTextColor : fh::Color{1, 1, 1, 1});
    if (i == chosen) curTabBtn = button->ref();
  }
  if (!curTabBtn || curTabBtn.get() != tabs->child(chosen)) return;

  isChangeTabing = true;
  if (fh::GameObject* icon = beforeTabBtn ? beforeTabBtn->findChild("icon") : nullptr)
    fh::Tween::scale(icon, 1.0f, kTabIconTime);
  if (fh::GameObject* icon = curTabBtn->findChild("icon")) fh::Tween::scale(icon, 1.2f, kTabIconTime);

  if (fh::GameObject* highlight = tab_bg.get()) {
    const fh::Vec3 p = highlight->transform().position();
    highlight->transform().setPosition({curTabBtn->transform().position().x, p.y, 0});
  }

  fh::GameObject* start = btn_startGame.get();
  fh::GameObject* map = btn_map.get();
  if (bottomTab == BottomTab::Main) {
    if (start && map) {
      start->transform().setLocalScale(1.0f);
      map->transform().setLocalScale(1.0f);
      // The two slides are built on the first return to the main tab and kept alive for later
      // ones. The buttons are moved to their starting points first, because a tween sets off from
      // where its object stands: the start button from y = -700, the map button from 300 to the
      // right of its place.
      if (!tween_btnStartGame.valid()) {
        start->transform().setLocalPosition({0, -700, 0});
        map->transform().setLocalPosition({btnMapPos.x + 300, btnMapPos.y, 0});
        tween_btnStartGame = fh::Tween::moveLocal(start, {btnStartGamePos.x, btnStartGamePos.y, 0}, 0.4f)
                                 .setEase(fh::Ease::OutCubic)
                                 .keepAlive();
        tween_btnMap =
            fh::Tween::moveLocal(map, {btnMapPos.x, btnMapPos.y, 0}, 0.4f).setEase(fh::Ease::OutCubic).keepAlive();
      } else {
        tween_btnStartGame.restart();
        tween_btnMap.restart();
      }
    }
  } else {
    tween_btnStartGame.pause();
    tween_btnMap.pause();
    // Off the main tab both buttons are scaled to 0; the Main branch sets them back to 1 before it
    // slides them in.
    if (start) start->transform().setLocalScale(0.0f);
    if (map) map->transform().setLocalScale(0.0f);
  }
  curBottomTab = bottomTab;
}

void MainLayer::moveCamera(fh::Vec3 position, fh::Vec3 rotation, float duration) {
  Global* root = Global::s_instance.get();
  fh::Camera* camera = root ? root->camera_main_world.get() : nullptr;
  if (!camera) return;
  fh::GameObject& obj = camera->gameObject();
  fh::Tween::killTweensOf(&obj);  // a newer tab's move replaces one still running
  fh::Tween::move(&obj, position, duration).setEase(fh::Ease::OutCubic);
  fh::Tween::rotateLocal(&obj, rotation, duration).setEase(fh::Ease::OutCubic);
}

// Common path of the tab pages; returns false when the click is refused, because the page is
// already shown or a tab change is running. The old pages are closed before the new one is shown:
// the new page is added to lastLayer, and closing afterwards would take it down as well.
bool MainLayer::showPage(BottomTab tab, LayerManager::Layer page, bool pageShown, fh::Vec3 cameraPos,
                         fh::Vec3 cameraRot, float duration) {
  canRotateHeroArea = false;
  if (isChangeTabing || pageShown) return false;
  AudioScript::playClick();
  moveCamera(cameraPos, cameraRot, duration);
  clickTab(tab);
  LayerManager::closeAllLayer();
  LayerManager::showLayer(page, false, true);
  return true;
}

void MainLayer::onClickAchievement() {
  showPage(BottomTab::Achievement, LayerManager::Layer::AchievementLayer,
           static_cast<bool>(AchievementLayer::s_instance), {0, -4.5f, -10}, {0, 0, 0}, 0.7f);
}

void MainLayer::onClickHero() {
  showPage(BottomTab::Hero, LayerManager::Layer::HeroLayer, static_cast<bool>(HeroLayer::s_instance), {0, -0.19f, -10},
           {5, 0, 0}, 0.5f);
}

void MainLayer::onClickShop() {
  showPage(BottomTab::Shop, LayerManager::Layer::ShopLayer, static_cast<bool>(ShopLayer::s_instance), {0, -4.5f, -10},
           {0, 0, 0}, 0.7f);
}

void MainLayer::onClickRank() {
  showPage(BottomTab::Rank, LayerManager::Layer::RankLayer, static_cast<bool>(RankLayer::s_instance), {0, -4.5f, -10},
           {0, 0, 0}, 0.7f);
}

void MainLayer::onClickMain() {
  canRotateHeroArea = true;
  if (isChangeTabing) return;
  AudioScript::play("Audios/clickBattle");
  moveCamera({0, 1, -6}, {5, 0, 0}, 0.5f);
  clickTab(BottomTab::Main);
  // The main tab has no page of its own, so closing the listed pages is what uncovers it.
  LayerManager::closeAllLayer();
}

// ---- main page buttons --------------------------------------------------------------------------

void MainLayer::onClickStartGame() {
  // spinHero compares the pointer's position with the stage area and does not ask what is drawn
  // above it, so turning has to be off before a popup covers the stage.
  canRotateHeroArea = false;
  AudioScript::playClick();
  if (ChoiceModeLayer::s_instance) return;  // already open (the tutorial's finger taps it too)
  LayerManager::showLayer(LayerManager::Layer::ChoiceModeLayer, true, false);
}

void MainLayer::onClickSet() {
  canRotateHeroArea = false;
  if (SetLayer::s_instance) return;
  AudioScript::playClick();
  LayerManager::showLayer(LayerManager::Layer::SetLayer, true, false);
}

void MainLayer::onClickMap() {
  canRotateHeroArea = false;
  // A map choice during the slide would start a second animation on the same strip, so the button
  // waits for the flag.
  if (isChangeMaping) return;
  LayerManager::closeAllLayer();
  AudioScript::playClick();
  LayerManager::showLayer(LayerManager::Layer::ChoiceMapLayer, true, false);
}

bool MainLayer::closeTopPopup() {
  // The guide layers lead the player through the menu: Escape does not break their chain.
  Global* root = Global::s_instance.get();
  fh::GameObject* high = root ? root->canvas_high.get() : nullptr;
  if (!high) return false;
  // Counts down from the last child, which is drawn on top: with three children it visits 2, 1 and
  // 0. Layers of other kinds are passed over, and the first closable one ends the search.
  for (size_t i = high->childCount(); i-- > 0;) {
    fh::GameObject* layer = high->child(i);
    // Destroyed layers remain children until the end of the frame; without this test Escape could
    // be spent on one that is already closing.
    if (layer->isDestroying() || !layer->activeInHierarchy()) continue;
    if (layer->getComponent<GuideFingerLayer>() || layer->getComponent<GuideTalkLayer>()) return false;
    if (auto* mode = layer->getComponent<ChoiceModeLayer>()) {
      mode->onClickClose();
      return true;
    }
    if (auto* map = layer->getComponent<ChoiceMapLayer>()) {
      map->onClickClose();
      return true;
    }
    if (auto* reward = layer->getComponent<RewardLayer>()) {
      reward->onClickClose();
      return true;
    }
    if (auto* settings = layer->getComponent<SetLayer>()) {
      settings->onClickClose();
      return true;
    }
    if (layer == &gameObject()) break;  // nothing above the menu to close
  }
  // Reached when no popup above the menu took the key: first the hero page's reset dialog, then
  // the experience panel.
  if (HeroLayer* heroPage = HeroLayer::s_instance.get(); heroPage && heroPage->isResetDialogShown()) {
    heroPage->onClickCloseXiDianDialog();
    return true;
  }
  fh::GameObject* panel = expInfoPanel.get();
  if (panel && panel->transform().localScale().x > 0) {
    onClickCloseExpInfoPanel();
    return true;
  }
  return false;
}

// ---- entering the menu and a battle -------------------------------------------------------------

void MainLayer::enterMainLayer() {
  if (AudioScript* audio = AudioScript::getInstance(); audio && audio->isOpenMusic) {
    audio->playMusic("Audios/bgm/main_bgm", true);
    audio->setMusicVolume(0.7f);
  }
  // The step moves on in the finger taps of the two tours, not here, so entering the menu again
  // before that tap starts the same tour over.
  switch (UserData::getInstance()->getGuideStep()) {
    case GuideStep::FirstEnterMainLayer: runFirstEnterGuide(); break;
    case GuideStep::SecondEngerMainLayer: runSecondEnterGuide(); break;
    default: break;
  }
}

void MainLayer::runFirstEnterGuide() {
  // The tour runs talk box, finger on the start button, finger on the stage mode. The lambdas are
  // written last step first, because each one needs the next as a value to capture. They run on
  // later taps, so they hold the menu by reference and check it again.
  fh::Ref<MainLayer> self = ref<MainLayer>();
  // Stage mode: the last finger advances the step and starts the first battle.
  auto pointAtStageMode = [] {
    ChoiceModeLayer* mode = ChoiceModeLayer::s_instance.get();
    fh::GameObject* target = mode && mode->bg ? mode->bg->findChild("btn_guanqia") : nullptr;
    auto* finger = target ? showLayerAs<GuideFingerLayer>(LayerManager::Layer::GuideFingerLayer) : nullptr;
    if (!finger) {
      fh::log().error("MainLayer: the tutorial cannot point at the stage mode (no mode choice or no finger layer)");
      return;
    }
    finger->init(target, [] {
      // Advanced before the mode is entered, so the step counts even if the mode choice has closed
      // in the meantime.
      UserData::getInstance()->addGuideStep();
      if (ChoiceModeLayer* m = ChoiceModeLayer::s_instance.get()) m->onClickGuanQia();
    });
  };
  auto pointAtStart = [self, pointAtStageMode] {
    MainLayer* menu = self.get();
    auto* finger = menu ? showLayerAs<GuideFingerLayer>(LayerManager::Layer::GuideFingerLayer) : nullptr;
    if (!finger) return;
    finger->init(menu->btn_startGame.get(), [self, pointAtStageMode] {
      // Opens the mode choice first, because pointAtStageMode finds its target through
      // ChoiceModeLayer::s_instance and gives up when there is none.
      if (MainLayer* m = self.get()) m->onClickStartGame();
      pointAtStageMode();
    });
  };
  auto* talk = showLayerAs<GuideTalkLayer>(LayerManager::Layer::GuideTalkLayer);
  if (!talk) {
    // Without a talk box the tour goes straight to the finger, so the player still gets past this
    // step.
    pointAtStart();
    return;
  }
  talk->init({Consts::guide_tip_welcome}, pointAtStart);
}

void MainLayer::runSecondEnterGuide() {
  // The finger is placed on a marker object, not on the tab button, so the tap calls onClickHero
  // itself.
  fh::GameObject* target = gameObject().findChild("bottom/btn_hero_guide_point");
  auto* finger = target ? showLayerAs<GuideFingerLayer>(LayerManager::Layer::GuideFingerLayer) : nullptr;
  if (!finger) {
    fh::log().error(
        "MainLayer: the tutorial cannot point at the hero tab (no \"bottom/btn_hero_guide_point\" or no finger layer)");
    return;
  }
  fh::Ref<MainLayer> self = ref<MainLayer>();
  finger->init(target, [self] {
    UserData::getInstance()->addGuideStep();
    if (MainLayer* menu = self.get()) menu->onClickHero();
  });
}

void MainLayer::enterGame(GameMode mode) {
  AudioScript::play("Audios/battle_begin");
  if (mode == GameMode::Double) {
    // The battle is built when the server has found the other player (onNetEvent).
    MatchLayer::requestMatch();
    return;
  }
  if (mode != GameMode::Single) return;
  std::string error;
  // The hero on stage goes first; the stored choice serves when none has been put there yet.
  if (!BattleStart::startSingle(shownHeroId_ > 0 ? shownHeroId_ : UserData::getInstance()->getCurUseHeroId(), error)) {
    fh::log().error("MainLayer.enterGame: the battle cannot start: {}", error);
    ToastScript::show("战斗无法开始");
    return;
  }
  // Reached after a successful start. On failure the menu stays, so the player can try again.
  fh::GameObject::destroy(&gameObject());
}

void MainLayer::onNetEvent(const std::string& data) {
  // The text is read twice: first as the common base to learn the tag, then as the full message of
  // that kind. Text that does not parse is reported to the caller by throwing BadMessage.
  S2CBaseData base;
  std::string error;
  if (!readMessageText(data, base, error)) throw NetLog::BadMessage(error);
  using T = CSParam::NetTag;
  // A name that is not a known tag gives an empty optional, which equals none of the values below
  // and so ends in the last branch, where it is logged.
  const std::optional<T> tag = CSParam::tagFromName(base.Tag);
  if (tag == T::Bag) {
    S2C_Bag bag;
    if (!readMessageText(data, bag, error)) throw NetLog::BadMessage(error);
    if (bag.Code != 0) ToastScript::show("获取背包错误：" + std::to_string(bag.Code));
    else fh::log().info("背包数据:{}", NetLog::shown(bag.data));
  } else if (tag == T::EnterGameMode2) {
    fh::log().info("收到EnterGameMode2回复");
  } else if (tag == T::CanEnterGameMode2) {
    std::vector<int32_t> userList, heroList;
    // When takeMatch gives no match the menu stays as it is and no battle is built.
    if (!MatchLayer::takeMatch(data, userList, heroList)) return;
    if (!BattleStart::start(userList, heroList, error)) {
      fh::log().error("MainLayer: the two-player battle cannot start: {} (match {} from {})", error, NetLog::shown(data),
                      NetLog::serverName());
      ToastScript::show("战斗无法开始");
      return;
    }
    fh::GameObject::destroy(&gameObject());
  } else {
    fh::log().info("未知tag，不予处理：{}", NetLog::shown(data));
  }
}
