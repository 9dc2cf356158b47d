#pragma once
// The home screen, on the high canvas over the 3D menu world: the top bar (name, level badge,
// experience bar, gold, diamonds), the five bottom tabs with their moving highlight, the main
// page's start and map buttons, the preview hero that a drag spins, the currency fly effects and
// the red points. It also starts a battle once a mode is chosen and hosts the menu steps of the
// tutorial. The four other tab pages are layers of their own on the normal canvas, held in
// LayerManager::lastLayer.
//
// Object references: where a field stands for a transform it holds the object carrying it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/tween/Tween.h"
#include "game/battle/GameScript.h"
#include "game/shell/LayerBase.h"
#include "game/shell/LayerManager.h"

namespace fh {
class Text;
}

class MainLayer : public LayerBase {
  FH_COMPONENT(MainLayer, LayerBase)

public:
  // The value is also the index of the tab's button among the children of bottomTabs.
  enum class BottomTab : int32_t { Achievement = 0, Hero = 1, Main = 2, Shop = 3, Rank = 4 };

  static inline fh::Ref<MainLayer> s_instance;

  // ---- set in the template ----
  fh::Ref<fh::Text> text_name;
  fh::Ref<fh::Text> text_level;
  fh::Ref<fh::Text> text_gold;
  fh::Ref<fh::Text> text_diamond;
  fh::Ref<fh::GameObject> btn_startGame;
  fh::Ref<fh::GameObject> btn_map;
  fh::Ref<fh::GameObject> level_progress_bg;
  fh::Ref<fh::GameObject> level_progress_front;
  fh::Ref<fh::GameObject> expInfoPanel;    // children "bg", "bg/exp", "bg/Text"
  fh::Ref<fh::GameObject> bottomTabs;      // the five tab buttons, each with "Text" and "icon"
  fh::Ref<fh::GameObject> tab_bg;          // highlight behind the current tab
  fh::Ref<fh::GameObject> rotateHeroArea;  // a drag inside it spins the hero
  fh::Ref<fh::GameObject> zuanshiEffect;   // fly effect containers: each child is one icon
  fh::Ref<fh::GameObject> fewGoldEffect;
  fh::Ref<fh::GameObject> manyGoldEffect;

  // ---- run time ----
  fh::Ref<fh::GameObject> mainWorld;       // the application root's menu world
  std::vector<fh::Vec3> zuanshiEffectPos;  // the icons' home local positions, in child order
  std::vector<fh::Vec3> fewGoldEffectPos;
  std::vector<fh::Vec3> manyGoldEffectPos;
  fh::Ref<fh::GameObject> heroObj;       // the preview hero
  fh::Ref<fh::GameObject> beforeTabBtn;  // tab button being shrunk
  fh::Ref<fh::GameObject> curTabBtn;     // tab button being grown
  bool isChangeTabing = false;
  bool isChangeMaping = false;
  bool canRotateHeroArea = true;
  fh::Vec2 btnStartGamePos;  // home local positions of the two main-page buttons
  fh::Vec2 btnMapPos;
  fh::Vec2 levelProgressSize;  // full size of the experience bar
  BottomTab curBottomTab = BottomTab::Main;
  fh::TweenRef tween_btnStartGame;  // the buttons' fly-in tweens, kept and restarted
  fh::TweenRef tween_btnMap;
  fh::Vec2 beforeMousePos;  // pointer at the previous drag step, screen pixels

  // Width of the chosen tab button; the others are narrower by a whole number of 6-unit steps.
  static constexpr float kCurTabWidth = 200.0f;
  static constexpr float kTabStep = 6.0f;

  // ---- called by other screens ----
  // Top bar and red points; after every change of name, level, experience or currency.
  void refreshUI();
  // Makes hero id the current hero (stored) and puts it on the stage.
  void showHero(int id);
  // Re-dress the preview hero after a skin or weapon change.
  void loadHeroMaterial();
  void loadHeroWeapon();
  // Menu music and the tutorial's menu steps; when the splash ends and after every battle.
  void enterMainLayer();
  // Starts a battle: Single at once; Double shows the match wait and asks the game server for a
  // partner, and the battle is built when the match arrives.
  void enterGame(GameMode mode);
  // The listener of NetEventName::MainLayer (registered when the menu starts): the bag reply, the
  // reply to the match request, and the match itself, which starts the two-player battle unless
  // the player closed the wait. A message that is not what its tag says throws NetLog::BadMessage
  // (the dispatcher logs and drops it).
  void onNetEvent(const std::string& data);
  // Switches the current map (stored at once); with hasAni the hero hops while the stage slides.
  void changeMap(int mapId, bool hasAni);
  // Currency fly effects between two world (canvas) positions; icon i lands after 0.4 + 0.15 i s.
  void showZuanShiEffect(fh::Vec3 startPos, fh::Vec3 endPos);
  void showFewGoldEffect(fh::Vec3 startPos, fh::Vec3 endPos);
  void showManyGoldEffect(fh::Vec3 startPos, fh::Vec3 endPos);
  void checkRedPoint();
  void checkRedPointShop();
  void checkRedPointAchievement();
  // Currency text: below 10000 the number, then one cut decimal of ten-thousands and "w", from
  // 1000000 on "99w+".
  static std::string longNumToStr(int num);

  // ---- the tab bar ----
  // Colours, icon scales and the highlight of a tab change; ignored while one runs or for the
  // current tab.
  void clickTab(BottomTab bottomTab);

  // ---- button handlers (bound in the template) ----
  void onClickStartGame();
  void onClickShowExpInfoPanel();
  void onClickCloseExpInfoPanel();
  void onClickSet();
  void onClickMap();
  void onClickAchievement();
  void onClickHero();
  void onClickMain();
  void onClickShop();
  void onClickRank();
  // Every second: the shop's red point.
  void onInvokeSecond();

  // The hero the stage shows (curUseHeroId, or hero 1 when the stored id has no hero row).
  int shownHeroId() const { return shownHeroId_; }

  void onCreated() override;
  void start() override;
  void update() override;

  static void reflect(fh::Reflect<MainLayer>& r);

private:
  int shownHeroId_ = 0;
  bool isRotatingHero_ = false;  // the drag began inside rotateHeroArea and is still inside

  void putHeroOnStage(int id);
  void placeMapStage(int mapId);
  void showCurrencyEffect(fh::GameObject* container, const std::vector<fh::Vec3>& homes, fh::Vec3 startPos,
                          fh::Vec3 endPos);
  void layoutBottomTabs();
  void stepTabChange();
  void spinHero();
  void moveCamera(fh::Vec3 position, fh::Vec3 rotation, float duration);
  // A page tab: camera, tab change, pages closed, the page shown (unless it is shown already).
  bool showPage(BottomTab tab, LayerManager::Layer page, bool pageShown, fh::Vec3 cameraPos, fh::Vec3 cameraRot,
                float duration);
  // Escape: closes the topmost popup of the menu (mode choice, map choice, reward popup, the hero
  // page's reset dialog, exp panel).
  bool closeTopPopup();
  void runFirstEnterGuide();
  void runSecondEnterGuide();
};
