// The battle, enemy and shell declarations that the rest of the game builds on: every component
// class is registered under its own name with the right base, the enumerations carry their fixed
// values, and the handlers that clips and templates call by name are published.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "game/battle/GameScript.h"
#include "game/battle/GameUIScript.h"
#include "game/battle/HeroActionBase.h"
#include "game/battle/HeroFlyObj.h"
#include "game/battle/HeroScript.h"
#include "game/enemies/EnemyFlyObj.h"
#include "game/enemies/EnemyScript.h"
#include "game/platform/AdUtil.h"
#include "game/platform/PlatformUtil.h"
#include "game/shell/Consts.h"
#include "game/shell/LayerManager.h"

namespace {

// Null stands for a name that is not registered, so callers assert on the result before reading
// anything through it.
const fh::ClassInfo* findClass(const std::string& name) { return fh::ComponentRegistry::instance().find(name); }

// One expected registration: the class name as looked up, and the name of its direct parent.
struct ClassCase {
  const char* name;
  const char* base;  // registered base class; "Component" for a direct one
};

// Each row is looked up separately, so the order of rows has no effect. Only the direct parent is
// named here; a longer chain is covered by several rows. GameUIScript, for example, is checked
// against LayerBase, and LayerBase in its own row against Component. A class moved to another base
// needs its row changed with it.
const ClassCase kClasses[] = {
    {"GameScript", "Component"},
    {"HeroScript", "Component"},
    {"BindObj", "Component"},
    {"HeroActionBase", "Component"},
    {"HeroActionWarrior", "HeroActionBase"},
    {"HeroActionAssassin", "HeroActionBase"},
    {"HeroActionArcher", "HeroActionBase"},
    {"HeroActionMage", "HeroActionBase"},
    {"HeroFlyObj", "Component"},
    {"MageSkillScript", "Component"},
    {"RockerScript", "Component"},
    {"CameraTrack", "Component"},
    {"TPScript", "Component"},
    {"GameUIScript", "LayerBase"},
    {"BloodBar", "Component"},
    {"GameBuffLayer", "LayerBase"},
    {"GameResultLayer", "Component"},
    {"GameExitLayer", "LayerBase"},
    {"GamePauseLayer", "Component"},
    {"ReliveLayer", "Component"},
    {"EnemyScript", "Component"},
    {"EnemyActionBase", "Component"},
    {"EnemyActionBat", "EnemyActionBase"},
    {"EnemyActionVampireBat", "EnemyActionBase"},
    {"EnemyActionSpider1", "EnemyActionBase"},
    {"EnemyActionSpider2", "EnemyActionBase"},
    {"EnemyActionFire2", "EnemyActionBase"},
    {"EnemyActionGhost1", "EnemyActionBase"},
    {"EnemyActionGhost2", "EnemyActionBase"},
    {"EnemyActionToadstool", "EnemyActionBase"},
    {"EnemyActionBatLordBoss", "EnemyActionBase"},
    {"EnemyActionSpiderBoss", "EnemyActionBase"},
    {"EnemyActionFireBoss", "EnemyActionBase"},
    {"EnemyActionGhostBoss", "EnemyActionBase"},
    {"FireBossSkillScript", "Component"},
    {"EnemyFlyObj", "Component"},
    {"DiCi", "Component"},
    {"Bomb", "Component"},
    {"JianSu", "Component"},
    {"BloodBag", "Component"},
    {"MoveRoad3", "Component"},
    {"MiniMapScript", "Component"},
    {"LayerBase", "Component"},
    {"Global", "Component"},
    {"LoadingLayer", "LayerBase"},
    {"GuideTalkLayer", "LayerBase"},
    {"GuideFingerLayer", "LayerBase"},
    {"NetLoading", "Component"},
    {"TabUtil", "Component"},
    {"TabBase", "Component"},
};

// A missing class or a null parent ends the whole test at that row, because ASSERT returns from
// the function; the rows after it are then not checked. The EXPECT lines report and go on, so one
// run can show several wrong names or bases.
TEST(SkeletonTest, EveryComponentIsRegisteredUnderItsNameWithItsBase) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    const fh::ClassInfo* info = findClass(c.name);
    ASSERT_NE(info, nullptr);
    // The record must also carry the name it was found under, which catches a class filed under
    // one name and labelled with another.
    EXPECT_EQ(info->name, c.name);
    // The parent is dereferenced on the next line, so null has to stop the test here.
    ASSERT_NE(info->parent, nullptr);
    EXPECT_EQ(info->parent->name, c.base);
    // Templates add them by name, so every one must be constructible.
    EXPECT_TRUE(static_cast<bool>(info->create));
  }
}

// These three have names ending in Layer but are registered directly on Component, as their rows
// in kClasses say. Code that handles screens through LayerBase therefore can't count on them by
// name. Moving one of them to LayerBase fails this test and the base check above.
TEST(SkeletonTest, ScreensOutsideTheLayerFamilyAreNotLayers) {
  // The record is needed as a reference for isA below, so it is looked up once and asserted before
  // the loop.
  const fh::ClassInfo* layerBase = findClass("LayerBase");
  ASSERT_NE(layerBase, nullptr);
  for (const char* name : {"GameResultLayer", "GamePauseLayer", "ReliveLayer"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(findClass(name), nullptr);
    EXPECT_FALSE(findClass(name)->isA(*layerBase));
  }
}

// A handler name belongs to the class beside it. The same name, such as onAtk, is expected on
// several classes, and each needs its own row.
struct HandlerCase {
  const char* className;
  const char* handler;
};

// What animation clips, delayed calls and button bindings reach by name.
const HandlerCase kHandlers[] = {
    {"HeroActionWarrior", "onAtk"},          {"HeroActionWarrior", "onAtkEnd"},
    {"HeroActionWarrior", "onSkill"},        {"HeroActionWarrior", "onSkillEnd"},
    {"HeroActionWarrior", "onDieEnd"},       {"HeroActionWarrior", "onEffect"},
    {"HeroActionAssassin", "onAtk"},         {"HeroActionAssassin", "onSkill"},
    {"HeroActionArcher", "onAtk"},           {"HeroActionArcher", "onSkill"},
    {"HeroActionMage", "onAtk"},             {"HeroActionMage", "onSkill"},
    {"HeroScript", "onFootStep"},            {"GameScript", "onInvoke_loadMapEnd"},
    {"MageSkillScript", "onInvoke_Atk"},     {"GameUIScript", "onClickBack"},
    {"GameUIScript", "onClickPause"},        {"GameUIScript", "onClickSet"},
    {"GameBuffLayer", "onClickBuff"},        {"GameBuffLayer", "onClickChange"},
    {"GameBuffLayer", "onInvoke"},           {"GameResultLayer", "onClickClose"},
    {"GameExitLayer", "onClickCancel"},      {"GameExitLayer", "onClickExit"},
    {"GamePauseLayer", "onClickClose"},      {"ReliveLayer", "onClickYes"},
    {"ReliveLayer", "onClickNo"},            {"EnemyScript", "onInvokeDesBlood"},
    {"EnemyScript", "destroySelf"},          {"EnemyScript", "onInvokeDizzeEnd"},
    {"EnemyActionBat", "onAtk"},             {"EnemyActionBat", "onAtkEnd"},
    {"EnemyActionBat", "onDamageEnd"},       {"EnemyActionBat", "onDieEnd"},
    {"EnemyActionGhost2", "onSkill"},        {"EnemyActionGhost2", "onSkillEnd"},
    {"EnemyActionBatLordBoss", "onSkill1"},  {"EnemyActionBatLordBoss", "onSkill2"},
    {"EnemyActionFireBoss", "onSkill"},      {"EnemyActionFireBoss", "onFireEnd"},
    {"FireBossSkillScript", "onInvokeHit"},  {"DiCi", "onInvokeStart"},
    {"DiCi", "onInvokeEnable"},              {"DiCi", "onInvokeDisEnable"},
    {"DiCi", "onInvokeHit"},                 {"Bomb", "suilieEnd"},
    {"BloodBag", "onInvoke"},                {"LoadingLayer", "closeLayer"},
    {"GuideTalkLayer", "showTalk"},          {"GuideTalkLayer", "onInvoke"},
    {"GuideFingerLayer", "onClickFinger"},   {"NetLoading", "close"},
    {"TabBase", "choice"},
};

// The compiler can't check a handler that is reached by text, so a renamed or unpublished one
// would otherwise show up only when something tries to call it. The test asks whether the name can
// be found; it neither calls the handler nor checks what it does.
TEST(SkeletonTest, HandlersCalledByNameArePublished) {
  for (const HandlerCase& c : kHandlers) {
    // Names the row in a failure message, for example HeroActionWarrior.onAtk, since the
    // assertions alone would not tell which row failed.
    SCOPED_TRACE(std::string(c.className) + "." + c.handler);
    const fh::ClassInfo* info = findClass(c.className);
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->findHandler(c.handler), nullptr);
  }
}

// Checks only that the field names can be found on their class; the type and value behind a name
// are not looked at. Renaming one of these members means keeping the published name or changing
// those who read it by text.
TEST(SkeletonTest, FieldsReadByScriptsArePublished) {
  const std::vector<std::pair<const char*, std::vector<const char*>>> fields = {
      {"GameScript", {"curMap", "cur_Theme", "isStart", "isLoadMap", "isOpenDooring"}},
      {"HeroScript", {"cur_hp", "cur_mp", "hpShield", "isDie", "heroAction"}},
      {"EnemyScript", {"cur_hp", "isDie", "isDizzy", "isFollowHero", "isAttacking", "isSkilling", "enemyId"}},
  };
  for (const auto& [className, names] : fields) {
    const fh::ClassInfo* info = findClass(className);
    // This loop sets no trace, so the class name is streamed into the message by hand.
    ASSERT_NE(info, nullptr) << className;
    for (const char* n : names) EXPECT_NE(info->findField(n), nullptr) << className << "." << n;
  }
}

// The numbers are pinned one by one, so inserting or reordering enumerators fails here even though
// the code would still compile. Numbering does not start alike everywhere: GameMode, HeroAction
// and MoveTextType are checked from 0, the other enumerations from 1.
TEST(SkeletonTest, BattleEnumerationsHaveTheirFixedValues) {
  EXPECT_EQ(static_cast<int>(GameMode::Single), 0);
  EXPECT_EQ(static_cast<int>(GameMode::Double), 1);
  EXPECT_EQ(static_cast<int>(HeroType::Archer), 1);
  EXPECT_EQ(static_cast<int>(HeroType::Warrior), 2);
  EXPECT_EQ(static_cast<int>(HeroType::Assassin), 3);
  EXPECT_EQ(static_cast<int>(HeroType::Mage), 4);

  // Five actions without a gap, from 0 to 4. An action put in between would shift the later ones,
  // Die included.
  EXPECT_EQ(static_cast<int>(HeroAction::Idle), 0);
  EXPECT_EQ(static_cast<int>(HeroAction::Run), 1);
  EXPECT_EQ(static_cast<int>(HeroAction::Skill), 2);
  EXPECT_EQ(static_cast<int>(HeroAction::Attack), 3);
  EXPECT_EQ(static_cast<int>(HeroAction::Die), 4);

  // The list is in numeric order, and the loop below relies on it: the entry at index i must have
  // the value i + 1. AddHP at index 0 is 1, KillEnemyAddHP at index 4 is 5, and AddGameResultExp
  // at index 12 is 13.
  const BuffType buffs[] = {BuffType::AddHP,          BuffType::AddFullHP,         BuffType::AddAtk,
                            BuffType::AddHPShield,    BuffType::KillEnemyAddHP,    BuffType::ResistDamage,
                            BuffType::AddBaoJiLv,     BuffType::AddSuckBlood,      BuffType::AddAtkSpeed,
                            BuffType::AddSpeed,       BuffType::AddResumeMPSpeed,  BuffType::AddGameResultGold,
                            BuffType::AddGameResultExp};
  // Guards the list itself against a dropped or doubled entry. A new enumerator added to BuffType
  // alone goes unnoticed, so it has to be added here by hand.
  ASSERT_EQ(std::size(buffs), 13u);
  for (size_t i = 0; i < std::size(buffs); ++i) EXPECT_EQ(static_cast<int>(buffs[i]), static_cast<int>(i) + 1);

  EXPECT_EQ(static_cast<int>(MoveTextType::Damage), 0);
  EXPECT_EQ(static_cast<int>(MoveTextType::BaoJi), 1);
  EXPECT_EQ(static_cast<int>(MoveTextType::SuckBlood), 2);
  EXPECT_EQ(static_cast<int>(MoveTextType::ResistDamage), 3);
  EXPECT_EQ(static_cast<int>(HeroFlyObjType::ArcherArrow), 1);
  EXPECT_EQ(static_cast<int>(HeroFlyObjType::MageAtk), 2);
  EXPECT_EQ(static_cast<int>(EnemyFlyObjType::BatBossSkill), 1);
  EXPECT_EQ(static_cast<int>(EnemyFlyObjType::VampireBatAtk), 2);
  EXPECT_EQ(static_cast<int>(XunLuoType::LeftToRight), 1);
  EXPECT_EQ(static_cast<int>(XunLuoType::RightToLeft), 2);
  EXPECT_EQ(static_cast<int>(XunLuoType::DownToTop), 3);
}

// The position of a name in the list is the number of its layer, so a new screen in the middle
// renumbers those behind it.
TEST(SkeletonTest, LayersAreTheTwentyThreeScreensInOrder) {
  const char* names[] = {"SplashLayer",     "LoginLayer",       "MainLayer",       "GameUILayer",
                         "MatchLayer",      "ChoiceModeLayer",  "HeroLayer",       "SetLayer",
                         "AchievementLayer", "ChangeNameLayer", "RankLayer",       "GameResultLayer",
                         "GameBuffLayer",   "DebugLayer",       "LoadingLayer",    "ChoiceMapLayer",
                         "ShopLayer",       "GamePauseLayer",   "GameExitLayer",   "RewardLayer",
                         "GuideTalkLayer",  "GuideFingerLayer", "ReliveLayer"};
  // Both counts are asserted before the loop, which indexes names up to kLayerCount; a larger
  // kLayerCount would read past the end of the array.
  ASSERT_EQ(LayerManager::kLayerCount, 23);
  ASSERT_EQ(std::size(names), 23u);
  for (int i = 0; i < LayerManager::kLayerCount; ++i)
    EXPECT_EQ(LayerManager::layerName(static_cast<LayerManager::Layer>(i)), names[i]) << i;
  // The loop above casts plain numbers and never uses an enumerator's name. These two lines tie
  // the names to the numbers: GameResultLayer is the twelfth entry, so 11, and ReliveLayer the
  // last, so 22.
  EXPECT_EQ(static_cast<int>(LayerManager::Layer::GameResultLayer), 11);
  EXPECT_EQ(static_cast<int>(LayerManager::Layer::ReliveLayer), 22);
  // One past the end and one before the start both give an empty name, so callers can pass a bad
  // number and test for empty.
  EXPECT_EQ(LayerManager::layerName(static_cast<LayerManager::Layer>(23)), "");
  EXPECT_EQ(LayerManager::layerName(static_cast<LayerManager::Layer>(-1)), "");
}

// The tutorial texts are C strings and are compared by content, punctuation included, so any
// change of wording has to be made here too.
TEST(SkeletonTest, ShippedSwitchesAndBattleTutorialTexts) {
  EXPECT_TRUE(Consts::isAdaptLiuHai);
  EXPECT_FALSE(Consts::isCanDebug);
  EXPECT_STREQ(Consts::guide_tip_drag, "拖动圆环移动英雄。");
  EXPECT_STREQ(Consts::guide_tip_raise, "松开手指自动攻击敌人。");
  EXPECT_STREQ(Consts::guide_tip_moveForward, "继续前进，到达传送点，开始新的冒险。");
}

TEST(SkeletonTest, DesktopPlatformAnswersWithItsDefaultsAndAdvertisementsRefuse) {
  PlatformUtil* p = PlatformUtil::getInstance();
  ASSERT_NE(p, nullptr);
  // A second call must hand back the same object, not a new one.
  EXPECT_EQ(p, PlatformUtil::getInstance());
  EXPECT_EQ(p->getTotalRam(), 2000000000LL);
  EXPECT_EQ(p->getCountryZipCode(), "US");
  EXPECT_EQ(p->getCPUInfo(), "0-0");
  EXPECT_EQ(p->getDeviceModel(), "unknown-android");
  EXPECT_EQ(p->getApiLevel(), 0);

  // The refusal is told by the return value alone. The callback is not called with false during
  // the call, so a caller that waits for it to learn of the failure would miss it.
  bool called = false;
  EXPECT_FALSE(AdUtil::showVideoAd(nullptr, [&](bool) { called = true; }, "复活"));
  EXPECT_FALSE(called);
}

}  // namespace
