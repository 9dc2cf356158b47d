/*
 * Runs the hero page: one hero at a time, with a preview on each side and four tabs for talent
 * points, skins, the skill and weapons. showHero picks the hero and keeps its level row in
 * heroLevelData, which the talent tab reads, so it has to run before that tab is filled; reloadTab
 * fills the tab that is open. Skins and weapons share loadGear, buyGear and equipGear, steered by
 * a GearKind table. At its guide step the page also runs a tutorial, which calls the same handlers
 * as the buttons.
 */
#include "game/progression/HeroLayer.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/AtlasUtil.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/LanguageManager.h"
#include "game/data/HeroConfigEntity.h"
#include "game/data/HeroLevelEntity.h"
#include "game/data/HeroPointEntity.h"
#include "game/data/MaterialEntity.h"
#include "game/data/SkillEntity.h"
#include "game/data/SkinEntity.h"
#include "game/data/WeaponEntity.h"
#include "game/progression/ProgressionUi.h"
#include "game/shell/Consts.h"
#include "game/shell/GuideFingerLayer.h"
#include "game/shell/GuideTalkLayer.h"
#include "game/shell/LayerManager.h"
#include "game/shell/MainLayer.h"
#include "game/shell/TabBase.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(HeroLayer)

using progression::localized;
using progression::setShownAt;
using progression::setText;

namespace {

// The cap for one stat of one hero; over the five stats a hero can take 50 points.
constexpr int kMaxPoints = 10;
constexpr int kResetPrice = 100;  // diamonds
constexpr int kHeroCount = 4;     // hero ids run 1 to 4 when switching
// The level lines of the skill panel: (140, 102, 66) in 8-bit channels.
const fh::Color kSkillLineColor{140.0f / 255.0f, 102.0f / 255.0f, 66.0f / 255.0f, 1.0f};

// Empty for an id without a hero row, so callers can set the result as a text without a check.
std::string heroName(int id) {
  const HeroConfigData* hero = HeroConfigEntity::getInstance()->getDataById(id);
  return hero ? localized(hero->name) : std::string();
}

// An id without a row counts as not usable, which lets onClickChangeHero try ids that the table
// may not have.
bool isUsable(int id) {
  const HeroConfigData* hero = HeroConfigEntity::getInstance()->getDataById(id);
  return hero && hero->isCanUse != 0;
}

// Index of hero id among the hero rows, in file order; -1 when it has none.
int heroIndex(int id) {
  const auto& rows = HeroConfigEntity::getInstance()->dataList;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == id) return static_cast<int>(i);
  return -1;
}

// Wraps an index of either sign round the hero rows. A remainder in C++ keeps the sign of the
// dividend, hence the added n: with four rows, -1 gives (-1 + 4) % 4 = 3, the last row. The table
// must not be empty; previewOf makes sure of that by finding the hero first.
int cyclicHero(int index) {
  const auto& rows = HeroConfigEntity::getInstance()->dataList;
  const int n = static_cast<int>(rows.size());
  return rows[static_cast<size_t>(((index % n) + n) % n)].id;
}

// The neighbour in file order, stepping over one unusable row. With rows 1, 2, 3, 4 and 3
// unusable, a step of +1 from 2 lands on 3 and so gives 4. A hero without a row gives 0.
int previewOf(int id, int step) {
  const int i = heroIndex(id);
  if (i < 0) return 0;
  const int next = cyclicHero(i + step);
  return isUsable(next) ? next : cyclicHero(i + 2 * step);
}

// These are keys for localized(), not texts to show.
const char* statLabelKey(HeroBaseDataType type) {
  switch (type) {
    case HeroBaseDataType::HP: return "hp";
    case HeroBaseDataType::Atk: return "atk";
    case HeroBaseDataType::AtkSpeed: return "atkSpeed";
    case HeroBaseDataType::Speed: return "speed";
    case HeroBaseDataType::SuckBlood: return "suckBlood";
  }
  return "";
}

// Takes a fraction, so 0.25 is written as 25 with the percent sign.
std::string percent(float fraction) { return CommonUtil::floatText(fraction * 100.0f) + "%"; }

// The items are numbered by the value of HeroBaseDataType, so the enum's numbers and the object
// names in the template have to stay in step.
std::string statItemPath(int type) { return "dataTypes/DataItem" + std::to_string(type); }

// Lays the cards of a list out in rows of four from the top, a short row centred, and makes the
// list's content as tall as the rows so that more of them scroll.
void placeCards(fh::GameObject* list) {
  constexpr size_t kColumns = 4;
  constexpr float kGap = 10.0f;
  std::vector<fh::RectTransform*> cards;
  // Cards on their way out can still be among the children, since loadGear destroys the old ones
  // just before adding the new. Counting them would leave holes in the rows.
  for (const auto& child : list->children())
    if (!child->isDestroying())
      if (auto* rt = child->getComponent<fh::RectTransform>()) cards.push_back(rt);
  float height = 0;
  for (size_t i = 0; i < cards.size(); ++i) {
    const size_t row = i / kColumns, col = i % kColumns;
    // The last row may be short, and x is measured from the middle of its own number of cards. Six
    // cards 100 wide give -165, -55, 55, 165 in the first row and -55, 55 in the second.
    const size_t inRow = std::min(kColumns, cards.size() - row * kColumns);
    const float w = cards[i]->width(), h = cards[i]->height();
    const float x = (static_cast<float>(col) - static_cast<float>(inRow - 1) / 2.0f) * (w + kGap);
    const float y = -static_cast<float>(row) * (h + kGap);
    cards[i]->setAnchoredPosition({x, y});
    // y grows downwards as a negative number, so -y + h is the lower edge of the card. With cards
    // 150 high, the second row starts at -160 and the content is 310 high.
    height = std::max(height, -y + h);
  }
  // Rows that fit stand in the middle of the list's window; more of them start at its top.
  const auto* window = list->parent() ? list->parent()->getComponent<fh::RectTransform>() : nullptr;
  // In a window 500 high, rows of 310 leave a margin of (500 - 310) / 2 = 95. The cards move down
  // by it and the content becomes 405 high. Rows higher than the window get no margin.
  const float margin = window && window->height() > height ? (window->height() - height) / 2.0f : 0.0f;
  for (fh::RectTransform* card : cards) card->setAnchoredPosition(card->anchoredPosition() - fh::Vec2{0, margin});
  if (auto* rt = list->getComponent<fh::RectTransform>()) rt->setHeight(height + margin);
}

// One skin or weapon row as the lists see it.
struct GearRow {
  int id = 0;
  int getMethod = 0;
  std::string icon;
  std::string pay;
  float bonus = 0;  // addHP or addAtk
  std::string desc;
  std::string renderMaterial;  // skins: "Materials/" + material, checked when listed
};

}  // namespace

// What differs between skins and weapons, so that one set of functions can list, sell and equip
// both. The member pointers choose the page's fields, the function pointers the table and the
// profile calls. The button listeners keep a reference to a GearKind, so one has to outlive the
// page, as the two static ones below do.
struct HeroLayer::GearKind {
  const char* table;      // "skin" / "weapon"
  const char* iconChild;  // "skinicon" / "weaponicon"
  fh::Ref<fh::GameObject> HeroLayer::*demo;
  fh::Ref<fh::GameObject> HeroLayer::*listContent;
  fh::Ref<fh::GameObject> HeroLayer::*equippedItem;
  std::vector<GearRow> (*rowsOf)(int heroId);
  bool (*isOwned)(int id);
  void (*unlock)(int id);
  int (*inUse)(int heroId);
  void (*use)(int heroId, int id);
  void (*redressMenuHero)(MainLayer& menu);
};

// The bonus of a skin is its addHP, and wearing one reloads the material of the menu's hero.
const HeroLayer::GearKind HeroLayer::kSkins{
    "skin",
    "skinicon",
    &HeroLayer::demo_skinItem,
    &HeroLayer::skinListContent,
    &HeroLayer::cur_equipedSkin_item,
    [](int heroId) {
      std::vector<GearRow> rows;
      // The prefix makes renderMaterial non-empty for each skin, so loadGear looks the material up
      // even when the row's own name is empty.
      for (const SkinData& s : SkinEntity::getInstance()->dataList)
        if (s.hero == heroId) rows.push_back({s.id, s.getMethod, s.icon, s.pay, s.addHP, s.desc, "Materials/" + s.material});
      return rows;
    },
    [](int id) { return UserData::getInstance()->isUnlockSkin(id); },
    [](int id) { UserData::getInstance()->unlockSkin(id); },
    [](int heroId) { return UserData::getInstance()->getHeroCurUseSkin(heroId); },
    [](int heroId, int id) { UserData::getInstance()->changeHeroUseSkin(heroId, id); },
    [](MainLayer& menu) { menu.loadHeroMaterial(); },
};

// The bonus of a weapon is its addAtk. The empty last field turns off the material check in
// loadGear.
const HeroLayer::GearKind HeroLayer::kWeapons{
    "weapon",
    "weaponicon",
    &HeroLayer::demo_weaponItem,
    &HeroLayer::weaponListContent,
    &HeroLayer::cur_equipedWeapon_item,
    [](int heroId) {
      std::vector<GearRow> rows;
      for (const WeaponData& w : WeaponEntity::getInstance()->dataList)
        if (w.hero == heroId) rows.push_back({w.id, w.getMethod, w.icon, w.pay, w.addAtk, w.desc, ""});
      return rows;
    },
    [](int id) { return UserData::getInstance()->isUnlockWeapon(id); },
    [](int id) { UserData::getInstance()->unlockWeapon(id); },
    [](int heroId) { return UserData::getInstance()->getHeroCurUseWeapon(heroId); },
    [](int heroId, int id) { UserData::getInstance()->changeHeroUseWeapon(heroId, id); },
    [](MainLayer& menu) { menu.loadHeroWeapon(); },
};

void HeroLayer::reflect(fh::Reflect<HeroLayer>& r) {
  // The shown hero and tab go through getters as values to read, the tab as its number; the click
  // handlers are registered under the names of their methods.
  r.field("content", &HeroLayer::content)
      .field("panel_data", &HeroLayer::panel_data)
      .field("panel_skin", &HeroLayer::panel_skin)
      .field("panel_skill", &HeroLayer::panel_skill)
      .field("panel_weapon", &HeroLayer::panel_weapon)
      .field("panel_dialog", &HeroLayer::panel_dialog)
      .field("demo_skinItem", &HeroLayer::demo_skinItem)
      .field("demo_weaponItem", &HeroLayer::demo_weaponItem)
      .field("skinListContent", &HeroLayer::skinListContent)
      .field("weaponListContent", &HeroLayer::weaponListContent)
      .field("text_restPoint", &HeroLayer::text_restPoint)
      .field("text_name", &HeroLayer::text_name)
      .readable("curShowHeroId", [](const HeroLayer& h) { return h.curShowHeroId; })
      .readable("curShowTab", [](const HeroLayer& h) { return static_cast<int>(h.curShowTab); })
      .handler("onClickChangeHero", &HeroLayer::onClickChangeHero)
      .handler("onClickDataTab", &HeroLayer::onClickDataTab)
      .handler("onClickAddPoint", &HeroLayer::onClickAddPoint)
      .handler("onClickXiDian", &HeroLayer::onClickXiDian)
      .handler("onClickSureXiDian", &HeroLayer::onClickSureXiDian)
      .handler("onClickCloseXiDianDialog", &HeroLayer::onClickCloseXiDianDialog);
}

// ---- life cycle ---------------------------------------------------------------------------------

void HeroLayer::onCreated() {
  s_instance = ref<HeroLayer>();
  LanguageManager::addListener(*this, [this] { refreshTexts(); });
}

void HeroLayer::start() {
  // Hidden while the page slides in; the tween's onComplete below shows it.
  CommonUtil::setShown(text_name ? &text_name->gameObject() : nullptr, false);

  int heroId = UserData::getInstance()->getCurUseHeroId();
  if (!isUsable(heroId)) {
    // A stored hero that cannot be shown: the first usable one instead.
    fh::log().error("HeroLayer: the current hero {} has no usable row in datas/hero", heroId);
    // Takes the first usable row in file order. When there is none, the stored id is passed on
    // unchanged.
    for (const HeroConfigData& h : HeroConfigEntity::getInstance()->dataList)
      if (h.isCanUse != 0) {
        heroId = h.id;
        break;
      }
  }
  showHero(heroId);

  if (fh::GameObject* box = content.get()) {
    box->transform().setLocalPosition({0, -1250, 0});
    // The page may be closed within the half second of the slide, so the callback holds a Ref and
    // asks it again instead of keeping a bare pointer.
    fh::Ref<HeroLayer> self = ref<HeroLayer>();
    fh::Tween::moveLocalY(box, -324.0f, 0.5f).setEase(fh::Ease::OutCubic).onComplete([self] {
      if (HeroLayer* page = self.get(); page && page->text_name) CommonUtil::setShown(&page->text_name->gameObject(), true);
    });
  }
  // The arrows come in from beyond their resting places at -240 and 240. Only x is animated; y
  // stays as the template has it.
  for (auto [path, fromX, toX] : {std::tuple{"btn_left", -500.0f, -240.0f}, std::tuple{"btn_right", 500.0f, 240.0f}}) {
    fh::GameObject* button = gameObject().findChild(path);
    if (!button) continue;
    const float y = button->transform().localPosition().y;
    button->transform().setLocalPosition({fromX, y, 0});
    fh::Tween::moveLocalX(button, toX, 0.5f).setEase(fh::Ease::OutCubic);
  }
  // Needs the level row that showHero has just looked up.
  loadAddPointData(curShowHeroId);

  if (UserData::getInstance()->getGuideStep() == GuideStep::FirstEnterHeroLayer) runGuide();
}

// ---- the hero and the tabs ----------------------------------------------------------------------

int HeroLayer::leftPreviewOf(int id) { return previewOf(id, -1); }
int HeroLayer::rightPreviewOf(int id) { return previewOf(id, +1); }

// Changes the hero, the name and the previews but not the open tab; callers reload that
// themselves. The level row belongs to the user's level, since heroes have no level of their own
// here. When the row is missing, heroLevelData is null and the talent tab leaves the base values
// taken from it blank.
void HeroLayer::showHero(int id) {
  curShowHeroId = id;
  if (MainLayer* menu = MainLayer::s_instance.get()) menu->showHero(id);
  else UserData::getInstance()->setCurUseHeroId(id);  // no menu stage to show it on

  const int level = UserData::getInstance()->getUserLevel();
  heroLevelData = HeroLevelEntity::getInstance()->getDataById(id, level);
  if (!heroLevelData) fh::log().error("HeroLayer: no row for hero {} at level {} in datas/heroLevel", id, level);
  if (fh::Text* name = text_name.get()) name->setText(heroName(id));
  showPreview("btn_left", leftPreviewOf(id));
  showPreview("btn_right", rightPreviewOf(id));
}

// The picture is chosen by hero id, so hero 2 uses the sprite "btn_choice2".
void HeroLayer::showPreview(const char* button, int heroId) {
  fh::GameObject* obj = gameObject().findChild(button);
  if (!obj) return;
  progression::setRowSprite(progression::imageAt(obj, ""), AtlasUtil::getAtlas_hero(), "btn_choice" + std::to_string(heroId),
                            progression::rowLabel("hero", heroId));
  setText(obj, "Text", heroName(heroId));
}

void HeroLayer::onClickChangeHero(bool isLeft) {
  int id = curShowHeroId;
  // At most one round: a table without a usable hero must not hang the page.
  for (int step = 0; step < kHeroCount; ++step) {
    AudioScript::play("Audios/changeHero");
    // Steps through the ids 1 to 4 as a ring: left from 1 goes to 4, right from 4 goes to 1. After
    // four steps the search is back at the hero it started from, so a sole usable hero is simply
    // shown again.
    id = isLeft ? (id - 1 < 1 ? kHeroCount : id - 1) : (id + 1 > kHeroCount ? 1 : id + 1);
    if (isUsable(id)) break;
  }
  // The loop also ends when no id was usable; the page then stays as it is.
  if (!isUsable(id)) return;
  showHero(id);
  reloadTab(curShowTab);
}

// Fills one tab for the current hero. The tabs that are not open may still hold the previous
// hero's data, which does no harm because onClickDataTab reloads a tab whenever it is chosen.
void HeroLayer::reloadTab(CurShowTab tab) {
  switch (tab) {
    case CurShowTab::AddPoint: loadAddPointData(curShowHeroId); break;
    case CurShowTab::Skin: loadSkin(curShowHeroId); break;
    case CurShowTab::Skill: loadSkill(curShowHeroId); break;
    case CurShowTab::Weapon: loadWeapon(curShowHeroId); break;
  }
}

void HeroLayer::onClickDataTab(int tabType) {
  AudioScript::play("Audios/heroLayerClickTab");
  struct Tab {
    CurShowTab tab;
    fh::Ref<fh::GameObject> HeroLayer::*panel;
    const char* button;
  };
  // Indexed by tabType - 1, so the rows have to stay in the order of the numbers 1 to 4 that the
  // tab buttons and the tutorial pass.
  static const Tab tabs[] = {{CurShowTab::AddPoint, &HeroLayer::panel_data, "btn_data"},
                             {CurShowTab::Skin, &HeroLayer::panel_skin, "btn_skin"},
                             {CurShowTab::Skill, &HeroLayer::panel_skill, "btn_skill"},
                             {CurShowTab::Weapon, &HeroLayer::panel_weapon, "btn_weapon"}};
  if (tabType < 1 || tabType > 4) return;
  const Tab& chosen = tabs[tabType - 1];
  // Set before the reload below, and kept so that a change of hero or language knows which tab to
  // fill.
  curShowTab = chosen.tab;
  for (const Tab& t : tabs)
    if (fh::GameObject* panel = (this->*t.panel).get()) panel->setActive(&t == &chosen);
  if (fh::GameObject* button = content ? content->findChild(chosen.button) : nullptr)
    if (auto* tab = button->getComponent<TabBase>()) tab->choice();
  reloadTab(curShowTab);
}

// ---- talents ------------------------------------------------------------------------------------

void HeroLayer::refreshRestPoint() {
  // Talent points are kept as a material in the profile, in one stock for all heroes.
  if (fh::Text* t = text_restPoint.get())
    t->setText(localized("tianfudian") + ":" + std::to_string(UserData::getInstance()->getMaterial(MaterialType::Talent)));
}

void HeroLayer::loadAddPointData(int heroId) {
  refreshRestPoint();
  for (int type = 0; type <= 4; ++type) showHeroAddPoint(heroId, heroLevelData, static_cast<HeroBaseDataType>(type));
}

// Fills one stat line with the base value, the bonus from talents, the points used and the button
// for adding one. The bonus is looked up by stat and number of points n; a pair without a row is
// shown as a bonus of zero.
void HeroLayer::showHeroAddPoint(int heroId, const HeroLevelData* row, HeroBaseDataType type) {
  fh::GameObject* item = panel_data ? panel_data->findChild(statItemPath(static_cast<int>(type))) : nullptr;
  if (!item) return;
  const int n = UserData::getInstance()->getHeroAddPoint(heroId, type);
  const HeroPointData* p = HeroPointEntity::getInstance()->getDataByPointId(static_cast<int>(type), n);
  const HeroConfigData* hero = HeroConfigEntity::getInstance()->getDataById(heroId);

  std::string base, add;
  switch (type) {
    case HeroBaseDataType::HP:
    case HeroBaseDataType::Atk: {
      // For HP and Atk the table holds a fraction of the base, and the product is shown: 200 HP
      // with a value of 0.25 reads as +50. Without a level row the base is blank and the bonus is
      // computed from 0.
      const int value = row ? (type == HeroBaseDataType::HP ? row->hp : row->atk) : 0;
      base = row ? std::to_string(value) : "";
      add = p ? "+" + CommonUtil::floatText(p->value * static_cast<float>(value)) : "+0";
      break;
    }
    case HeroBaseDataType::AtkSpeed:
    case HeroBaseDataType::SuckBlood:
      // Here base and bonus are both fractions and each is shown as a percentage; the bonus is not
      // multiplied by the base.
      base = row ? percent(type == HeroBaseDataType::AtkSpeed ? row->atkSpeed : row->suckBlood) : "";
      add = p ? "+" + percent(p->value) : "+0%";
      break;
    case HeroBaseDataType::Speed:
      // Speed is the one stat whose base comes from the hero's own row, so it does not change with
      // the user's level.
      base = hero ? CommonUtil::floatText(hero->speed) : "";
      add = p ? "+" + percent(p->value) : "+0%";
      break;
  }
  setText(item, "baseNum", base);
  setText(item, "addNum", add);
  setText(item, "Text", localized(statLabelKey(type)) + "(" + std::to_string(n) + "/" + std::to_string(kMaxPoints) + ")");
  setShownAt(item, "btn_addPoint", n <= kMaxPoints - 1);
}

// Spends one talent point on a stat of the shown hero; type is the number of a HeroBaseDataType.
// Both refusals come before anything is changed.
void HeroLayer::onClickAddPoint(int type) {
  if (type < 0 || type > 4) return;
  const auto stat = static_cast<HeroBaseDataType>(type);
  UserData* user = UserData::getInstance();
  // With 9 points the tenth can still be added; with 10 the toast is shown. The button is hidden
  // by then, but the handler does not rely on it.
  if (user->getHeroAddPoint(curShowHeroId, stat) > kMaxPoints - 1) {
    ToastScript::show(localized("tianfuyijiaman"));
    return;
  }
  if (user->getMaterial(MaterialType::Talent) <= 0) {
    ToastScript::show("天赋点不足");
    return;
  }
  user->changeMaterial(MaterialType::Talent, -1);
  refreshRestPoint();
  user->addHeroAddPoint(curShowHeroId, stat);
  showHeroAddPoint(curShowHeroId, heroLevelData, stat);  // hides the button at the tenth point
  AudioScript::play("Audios/addPoint");
}

void HeroLayer::onClickXiDian() {
  AudioScript::playClick();
  fh::GameObject* dialog = panel_dialog.get();
  if (!dialog) return;
  // The dialog may be opened again while it is still shrinking. Left set, the flag would make
  // isResetDialogShown answer false and the close button do nothing.
  dialogClosing_ = false;
  CommonUtil::setShown(dialog, true);
  if (fh::GameObject* bg = dialog->findChild("bg")) {
    // A scaling still under way on the same object would work against the new one. The box then
    // grows from 0 to 1.1 and settles at 1.
    fh::Tween::killTweensOf(bg);
    bg->transform().setLocalScale(0.0f);
    fh::Sequence::create().append(fh::Tween::scale(bg, 1.1f, 0.3f)).append(fh::Tween::scale(bg, 1.0f, 0.1f));
  }
}

// Buys back all talent points of the shown hero for 100 diamonds. Other heroes keep theirs.
void HeroLayer::onClickSureXiDian() {
  AudioScript::playClick();
  UserData* user = UserData::getInstance();
  if (user->getMaterial(MaterialType::Diamond) < kResetPrice) {
    const MaterialData* diamond = MaterialEntity::getInstance()->getDataById(static_cast<int>(MaterialType::Diamond));
    ToastScript::show((diamond ? diamond->name : std::string()) + localized("buzu"));
    return;
  }
  // Has to be added up before the points are cleared. Points of 3, 2, 0, 1 and 0 return 6 to the
  // common stock.
  int points = 0;
  for (int type = 0; type <= 4; ++type) points += user->getHeroAddPoint(curShowHeroId, static_cast<HeroBaseDataType>(type));
  user->clearHeroAddPoint(curShowHeroId);
  user->changeMaterial(MaterialType::Diamond, -kResetPrice);
  user->changeMaterial(MaterialType::Talent, points);
  // The hero is shown again and the talent lines are redrawn, so that they read 0 points before
  // the dialog shrinks away.
  showHero(curShowHeroId);
  loadAddPointData(curShowHeroId);
  onClickCloseXiDianDialog();
}

// False from the moment the closing starts, although the object stays visible until the animation
// has ended.
bool HeroLayer::isResetDialogShown() const { return !dialogClosing_ && CommonUtil::isShown(panel_dialog.get()); }

void HeroLayer::onClickCloseXiDianDialog() {
  AudioScript::playClick();
  fh::GameObject* dialog = panel_dialog.get();
  // A second click during the closing must not start the animation again.
  if (!dialog || dialogClosing_) return;
  fh::GameObject* bg = dialog->findChild("bg");
  // Without a box to animate the dialog is hidden at once, and the flag is never set, as no
  // callback would clear it.
  if (!bg) {
    CommonUtil::setShown(dialog, false);
    return;
  }
  dialogClosing_ = true;
  fh::Tween::killTweensOf(bg);
  // The box swells to 1.2 and shrinks to 0, about 0.4 s in all. The page can be gone by then, so
  // the callback goes through a Ref. The flag is cleared together with the hiding, which leaves
  // the dialog ready to open again.
  fh::Ref<HeroLayer> self = ref<HeroLayer>();
  fh::Sequence::create()
      .append(fh::Tween::scale(bg, 1.2f, 0.1f))
      .append(fh::Tween::scale(bg, 0.0f, 0.3f))
      .onComplete([self] {
        HeroLayer* page = self.get();
        if (!page) return;
        page->dialogClosing_ = false;
        CommonUtil::setShown(page->panel_dialog.get(), false);
      });
}

// ---- skins and weapons --------------------------------------------------------------------------

void HeroLayer::loadSkin(int heroId) { loadGear(kSkins, heroId); }
void HeroLayer::loadWeapon(int heroId) { loadGear(kWeapons, heroId); }

// Rebuilds the whole list of skins or weapons for one hero: the old items go, each row of the hero
// gets a copy of the template, and the cards are laid out at the end. Each item shows one of four
// states: for sale, equipped, ready to equip, or special.
void HeroLayer::loadGear(const GearKind& kind, int heroId) {
  fh::GameObject* list = (this->*kind.listContent).get();
  fh::GameObject* demo = (this->*kind.demo).get();
  if (!list || !demo) {
    fh::log().error("HeroLayer: the {} list or its item template is not set; nothing listed", kind.table);
    return;
  }
  for (const auto& child : list->children()) fh::GameObject::destroy(child.get());

  const int inUse = kind.inUse(heroId);
  for (const GearRow& row : kind.rowsOf(heroId)) {
    const std::string label = progression::rowLabel(kind.table, row.id);
    fh::GameObject* item = progression::copyListItem(*demo, list, std::to_string(row.id));
    if (!item) continue;
    progression::setRowSprite(progression::imageAt(item, kind.iconChild), AtlasUtil::getAtlas_hero(), row.icon, label);
    // Only reported: the item is listed all the same.
    if (!row.renderMaterial.empty() && !fh::resources().find(row.renderMaterial, {".json"}))
      fh::log().error("{}: no material {}; the hero keeps its look when it is equipped", label, row.renderMaterial);

    // The bonus is a fraction and the text gets it in percent, so 0.25 is passed as 25. A row
    // without a bonus gets an empty description.
    setText(item, "desc",
            row.bonus > 0 ? LanguageManager::getValueByKey(row.desc, CommonUtil::floatText(row.bonus * 100.0f)) : "");

    const bool owned = kind.isOwned(row.id);
    // getMethod 1 is for sale until it is owned; 0 can be equipped without asking for ownership;
    // other values only show the special tip. When the price does not parse or its material is
    // unknown, the item is listed without an offer to buy.
    if (row.getMethod == 1 && !owned) {
      std::optional<MaterialAmount> price = progression::rowAmount(label, "pay", row.pay);
      if (price && progression::rowMaterial(label, price->id)) {
        progression::setRowSprite(progression::imageAt(item, "payIcon"), AtlasUtil::getAtlas_icon(),
                                  "icon_" + std::to_string(price->id), label);
        setText(item, "payNum", std::to_string(price->count));
        setShownAt(item, "payIcon", true);
        setShownAt(item, "payNum", true);
        setShownAt(item, "btn_buy", true);
        // The list may be rebuilt before a click arrives, so the listener holds a Ref to the item
        // and does nothing once the item is gone. The price is copied, as the parsed one ends with
        // this loop step.
        fh::Ref<fh::GameObject> itemRef = item->ref();
        const int gearId = row.id;
        const MaterialAmount cost = *price;
        if (fh::Button* buy = progression::buttonAt(item, "btn_buy"))
          buy->addListener([this, &kind, itemRef, gearId, cost] {
            if (fh::GameObject* it = itemRef.get()) buyGear(kind, it, gearId, cost);
          });
      }
    } else if (row.getMethod == 0 || row.getMethod == 1) {
      if (row.id == inUse) {
        setShownAt(item, "btn_equiped", true);
        // Remembered so that equipGear can take the mark off this item when another one is chosen.
        this->*kind.equippedItem = item->ref();
      } else {
        setShownAt(item, "btn_equip", true);
      }
    } else {
      setShownAt(item, "tip_special", true);  // offered neither for sale nor for equipping here
    }
    fh::Ref<fh::GameObject> itemRef = item->ref();
    const int gearId = row.id;
    // Attached to each item, also to those still for sale: buyGear merely reveals btn_equip and
    // counts on the listener being there.
    if (fh::Button* equip = progression::buttonAt(item, "btn_equip"))
      equip->addListener([this, &kind, itemRef, heroId, gearId] {
        if (fh::GameObject* it = itemRef.get()) equipGear(kind, it, heroId, gearId);
      });
  }
  // Needs the finished list, because the number of cards decides how rows are centred and how high
  // the content is.
  placeCards(list);
}

// Sells one item and turns it from the buying state to the equipping state in place, without
// rebuilding the list. Buying does not equip.
void HeroLayer::buyGear(const GearKind& kind, fh::GameObject* item, int gearId, MaterialAmount price) {
  AudioScript::playClick();
  UserData* user = UserData::getInstance();
  // Checked at the click and not when the list was drawn, as the stock may have changed since. A
  // stock equal to the price is enough.
  if (user->getMaterial(price.id) < price.count) {
    progression::toastNotEnough(price.id);
    return;
  }
  user->changeMaterial(price.id, -price.count);
  kind.unlock(gearId);
  // After both the payment and the unlock, so that the menu reads the new state.
  progression::refreshMainMenu();
  setShownAt(item, "payIcon", false);
  setShownAt(item, "payNum", false);
  setShownAt(item, "btn_buy", false);
  setShownAt(item, "btn_equip", true);
}

void HeroLayer::equipGear(const GearKind& kind, fh::GameObject* item, int heroId, int gearId) {
  AudioScript::play("Audios/equip");
  // Empty when no item of the list was in use, or when the remembered one has been destroyed with
  // an earlier list.
  if (fh::GameObject* before = (this->*kind.equippedItem).get()) {
    setShownAt(before, "btn_equiped", false);
    setShownAt(before, "btn_equip", true);
  }
  setShownAt(item, "btn_equiped", true);
  this->*kind.equippedItem = item->ref();
  kind.use(heroId, gearId);
  // The profile is changed first, in the line above; the menu's hero is then dressed again.
  // Without a menu only the profile changes.
  if (MainLayer* menu = MainLayer::s_instance.get()) kind.redressMenuHero(*menu);
}

// ---- the skill ----------------------------------------------------------------------------------

void HeroLayer::loadSkill(int heroId) {
  fh::GameObject* panel = panel_skill.get();
  if (!panel) return;
  // The skill level belongs to the hero, unlike the user level that showHero uses. It runs from 1
  // to 3 on this panel.
  const int level = UserData::getInstance()->getHeroCurSkillLevel(heroId);
  SkillEntity* skills = SkillEntity::getInstance();
  const SkillData* row = skills->getDataById(heroId, level);
  // Without the row the panel keeps what it showed before, as nothing has been written yet.
  if (!row) {
    fh::log().error("HeroLayer: no row for hero {} at skill level {} in datas/skill", heroId, level);
    return;
  }
  const std::string label = "skill row (hero " + std::to_string(heroId) + ", level " + std::to_string(level) + ")";
  progression::setRowSprite(progression::imageAt(panel, "icon"), AtlasUtil::getAtlas_icon(), row->icon, label);
  setText(panel, "name", localized("skill") + "\xEF\xBC\x9A" + localized(row->name));  // full-width colon
  setText(panel, "curLevel", localized("level") + "\xEF\xBC\x9A" + std::to_string(row->skillLevel));
  // All three levels are listed, whatever the hero has reached. The current one is drawn opaque
  // with its own line picture, the others at half opacity. A level without a row keeps its number
  // but has no description.
  for (int k = 1; k <= 3; ++k) {
    const SkillData* line = skills->getDataById(heroId, k);
    fh::Text* text = progression::textAt(panel, "level" + std::to_string(k));
    if (!text) continue;
    text->setText(localized("level") + std::to_string(k) + ":" + (line ? localized(line->desc) : std::string()));
    fh::Color c = kSkillLineColor;
    c.a = k == level ? 1.0f : 0.5f;
    text->color = c;
    if (fh::Image* line = progression::imageAt(panel, "lineBg" + std::to_string(k)))  // the current level stands out
      line->setSprite(AtlasUtil::getAtlas_hero(), k == level ? "skill_line_on" : "skill_line");
  }

  fh::Button* upgrade = progression::buttonAt(panel, "btn_upgrade");
  // The button belongs to the panel and is not copied afresh like the list items. If the old
  // listeners stayed, each reload would add one more, and a single click would then pay for
  // several upgrades.
  if (upgrade) upgrade->removeAllListeners();
  // Price and button are hidden first, so each early return below leaves the panel without an
  // offer.
  setShownAt(panel, "pay_icon", false);
  setShownAt(panel, "btn_upgrade", false);
  setShownAt(panel, "maxTip", level > 2);
  // Level 3 is the last, and there is nothing further to price.
  if (level > 2) return;

  // The price of an upgrade stands in the row of the level it leads to: going from level 1 to 2
  // costs the pay of row 2.
  const SkillData* next = skills->getDataById(heroId, level + 1);
  if (!next) {
    fh::log().error("HeroLayer: no row for hero {} at skill level {} in datas/skill; no upgrade offered", heroId, level + 1);
    return;
  }
  const std::string nextLabel =
      "skill row (hero " + std::to_string(heroId) + ", level " + std::to_string(level + 1) + ")";
  std::optional<MaterialAmount> price = progression::rowAmount(nextLabel, "pay", next->pay);
  if (!price || !progression::rowMaterial(nextLabel, price->id)) return;
  progression::setRowSprite(progression::imageAt(panel, "pay_icon"), AtlasUtil::getAtlas_icon(),
                            "icon_" + std::to_string(price->id), nextLabel);
  setText(panel, "pay_icon/pay_num", std::to_string(price->count));
  setShownAt(panel, "pay_icon", true);
  setShownAt(panel, "btn_upgrade", true);
  // Copied into the listener together with the hero id, so the click pays the price that was shown
  // for that hero.
  const MaterialAmount cost = *price;
  if (upgrade) upgrade->addListener([this, heroId, cost] { upgradeSkill(heroId, cost); });
}

// Pays for one level and raises the skill. The sound plays before the stock is checked, so it is
// also heard when the upgrade is refused.
void HeroLayer::upgradeSkill(int heroId, MaterialAmount price) {
  AudioScript::play("Audios/skillUpgrade");
  UserData* user = UserData::getInstance();
  if (user->getMaterial(price.id) < price.count) {
    progression::toastNotEnough(price.id);
    return;
  }
  user->changeMaterial(price.id, -price.count);
  user->upgradeHeroSkillLevel(heroId);
  progression::refreshMainMenu();
  // Draws the new level and puts up the next price, or the maximum tip after the step from 2 to 3.
  // This also replaces the listener that is running this call.
  loadSkill(heroId);
}

// ---- texts --------------------------------------------------------------------------------------

void HeroLayer::refreshTexts() {
  // The listener added in onCreated calls this on a language switch. The open tab is loaded anew,
  // which for skins and weapons rebuilds the list; the other tabs get the new language when they
  // are next chosen.
  if (fh::Text* name = text_name.get()) name->setText(heroName(curShowHeroId));
  showPreview("btn_left", leftPreviewOf(curShowHeroId));
  showPreview("btn_right", rightPreviewOf(curShowHeroId));
  reloadTab(curShowTab);
}

// ---- tutorial -----------------------------------------------------------------------------------

void HeroLayer::runGuide() {
  // The steps are closures that may run after the page was closed, so they hold a Ref to it. They
  // are written from last to first, because each one captures a copy of the step that follows it.
  fh::Ref<HeroLayer> self = ref<HeroLayer>();
  auto talk = [](std::vector<std::string> texts, std::function<void()> next) {
    fh::GameObject* shown = LayerManager::showLayer(LayerManager::Layer::GuideTalkLayer, true, false);
    auto* layer = shown ? shown->getComponent<GuideTalkLayer>() : nullptr;
    if (!layer) {
      fh::log().error("HeroLayer: the tutorial cannot talk (no talk layer); it goes on without it");
      if (next) next();
      return;
    }
    // The texts and the step to run afterwards are handed to the layer; this call returns without
    // waiting for the talk.
    layer->talkList = std::move(texts);
    layer->action = std::move(next);
  };
  // A finger on a child of the page; its tap runs the step after it.
  auto finger = [self](const char* path, std::function<void()> next) {
    HeroLayer* page = self.get();
    if (!page) return;  // the page was closed: its part of the tutorial runs again when it opens next
    // The path starts at the page's own object. A missing target is treated like a missing finger
    // layer: it is logged and the next step runs, so the tutorial cannot get stuck here.
    fh::GameObject* target = page->gameObject().findChild(path);
    fh::GameObject* shown = target ? LayerManager::showLayer(LayerManager::Layer::GuideFingerLayer, true, false) : nullptr;
    auto* layer = shown ? shown->getComponent<GuideFingerLayer>() : nullptr;
    if (!layer) {
      fh::log().error("HeroLayer: the tutorial cannot point at \"{}\"; it goes on without it", path);
      if (next) next();
      return;
    }
    layer->init(target, std::move(next));
  };

  // The guide step moves on only here, after the last talk, so a tutorial that stops on the way is
  // still due at the next opening.
  auto finish = [] { UserData::getInstance()->addGuideStep(); };
  auto switchHero = [self, talk, finish] {
    // false means right, matching the finger on btn_right that led here.
    if (HeroLayer* page = self.get()) page->onClickChangeHero(false);
    talk({Consts::guide_tip_switchHero}, finish);
  };
  auto weapons = [self, talk, finger, switchHero] {
    // 4 is the weapon tab; the skill and skin steps below pass 3 and 2 in the same way.
    if (HeroLayer* page = self.get()) page->onClickDataTab(4);
    talk({Consts::guide_tip_hero_weapons}, [finger, switchHero] { finger("btn_right", switchHero); });
  };
  auto skills = [self, talk, finger, weapons] {
    if (HeroLayer* page = self.get()) page->onClickDataTab(3);
    talk({Consts::guide_tip_hero_skills1, Consts::guide_tip_hero_skills2},
         [finger, weapons] { finger("content/btn_weapon", weapons); });
  };
  auto skins = [self, talk, finger, skills] {
    if (HeroLayer* page = self.get()) page->onClickDataTab(2);
    talk({Consts::guide_tip_hero_skin}, [finger, skills] { finger("content/btn_skill", skills); });
  };
  // Starts the chain: the opening talk, then a finger on the skin tab, the skill tab, the weapon
  // tab and the right arrow, with a talk after each tap.
  talk({Consts::guide_tip_hero, Consts::guide_tip_hero_level}, [finger, skins] { finger("content/btn_skin", skins); });
}
