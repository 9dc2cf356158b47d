#pragma once
// The hero tab's page, on the normal canvas under the main menu: one hero at a time (the menu draws
// its model behind the page), its name, preview buttons for the previous and next usable hero, and
// four tabs: talents (five stats, 0 to 10 points each, and a reset for 100 diamonds), skins and
// weapons (cards to buy and equip; equipping re-dresses the menu's hero at once) and the skill (three
// levels, each paid for). The tutorial's hero steps run here when the page opens at that step.
// Every change goes to the profile at once; the page keeps nothing of its own between openings.
//
// Object references: where a field stands for a transform it holds the object carrying it.
#include <cstdint>
#include <optional>
#include <string>

#include "game/data/TableCells.h"
#include "game/data/UserData.h"
#include "game/shell/LayerBase.h"

namespace fh {
class Text;
}

struct HeroLevelData;

enum class CurShowTab : int32_t { AddPoint = 0, Skin = 1, Skill = 2, Weapon = 3 };

class HeroLayer : public LayerBase {
  FH_COMPONENT(HeroLayer, LayerBase)

public:
  static inline fh::Ref<HeroLayer> s_instance;

  // ---- set in the template ----
  fh::Ref<fh::GameObject> content;  // the tab buttons "btn_data", "btn_skin", "btn_skill", "btn_weapon"
  fh::Ref<fh::GameObject> panel_data;
  fh::Ref<fh::GameObject> panel_skin;
  fh::Ref<fh::GameObject> panel_skill;
  fh::Ref<fh::GameObject> panel_weapon;
  fh::Ref<fh::GameObject> panel_dialog;  // the reset dialog, with a child "bg"
  fh::Ref<fh::GameObject> demo_skinItem;  // list item templates (inactive objects of the page)
  fh::Ref<fh::GameObject> demo_weaponItem;
  fh::Ref<fh::GameObject> skinListContent;  // the list containers
  fh::Ref<fh::GameObject> weaponListContent;
  fh::Ref<fh::Text> text_restPoint;
  fh::Ref<fh::Text> text_name;

  // ---- run time ----
  int curShowHeroId = 1;
  fh::Ref<fh::GameObject> cur_equipedSkin_item;  // the list item wearing the equipped badge
  fh::Ref<fh::GameObject> cur_equipedWeapon_item;
  const HeroLevelData* heroLevelData = nullptr;  // the shown hero at the player's level
  CurShowTab curShowTab = CurShowTab::AddPoint;

  // Makes hero id the current hero (the menu's stage too), its name and the two previews.
  void showHero(int id);
  // The previous (isLeft) or next usable hero, ids 1 to 4 round; reloads the open tab.
  void onClickChangeHero(bool isLeft);
  // 1 talents, 2 skins, 3 skills, 4 weapons; any other value only plays the sound.
  void onClickDataTab(int tabType);

  // ---- talents ----
  void refreshRestPoint();
  void loadAddPointData(int heroId);
  void showHeroAddPoint(int heroId, const HeroLevelData* row, HeroBaseDataType type);
  // type is a HeroBaseDataType value 0 to 4.
  void onClickAddPoint(int type);
  void onClickXiDian();
  void onClickSureXiDian();
  void onClickCloseXiDianDialog();
  bool isResetDialogShown() const;

  // ---- skins, weapons, skill (rebuilt from the tables and the profile on every call) ----
  void loadSkin(int heroId);
  void loadWeapon(int heroId);
  void loadSkill(int heroId);

  // The hero rows' order decides the previews: the row before and after hero id, cyclically, one
  // further when that one is unusable (taken without a further check). 0 when id has no row.
  static int leftPreviewOf(int id);
  static int rightPreviewOf(int id);

  // Every text the page sets in code, again in the current language (also run on a language switch).
  void refreshTexts();

  void onCreated() override;
  void start() override;

  static void reflect(fh::Reflect<HeroLayer>& r);

private:
  struct GearKind;  // what tells the skin list from the weapon list
  static const GearKind kSkins;
  static const GearKind kWeapons;

  bool dialogClosing_ = false;

  void loadGear(const GearKind& kind, int heroId);
  void buyGear(const GearKind& kind, fh::GameObject* item, int gearId, MaterialAmount price);
  void equipGear(const GearKind& kind, fh::GameObject* item, int heroId, int gearId);
  void upgradeSkill(int heroId, MaterialAmount price);
  void reloadTab(CurShowTab tab);
  void showPreview(const char* button, int heroId);
  void runGuide();
};
