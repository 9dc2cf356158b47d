// The hero page's skin and weapon cards and its skill panel on the shipped tables: what each card
// offers, buying, equipping (the badge moves, the menu's hero is re-dressed at once) and upgrading;
// then a battle with the bought gear.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "game/battle/HeroScript.h"
#include "game/data/HeroLevelEntity.h"
#include "tests/game/progression/ProgressionTestSupport.h"

namespace {

using progression_test::ProgressionTest;

// Hero 1's gear in the shipped tables, in file order: a free item (no bonus), one sold for gold, one
// sold for 300 diamonds (+15 %) and a special one (getMethod 2).
struct GearList {
  const char* name;
  int tabType;
  // A pointer to member, so the same test body can run on the skin list and on the weapon list
  // through page->*l.list.
  fh::Ref<fh::GameObject> HeroLayer::*list;
  const char* ownedKey;  // "skin" / "weapon" + id
  const char* goldPrice;
  // The whole description expected on item 3, with its bonus already filled in: 0.15 is printed as
  // 15.
  const char* diamondDesc;
};
const GearList kLists[] = {
    {"skins", 2, &HeroLayer::skinListContent, "skin", "1500", "【鹰眼】生命值+15%"},
    {"weapons", 4, &HeroLayer::weaponListContent, "weapon", "1300", "【破晓之弓】攻击力+15%"},
};

class HeroGearTest : public ProgressionTest {
protected:
  // A page that failed to open is passed on as null, which the caller's ASSERT then reports. The
  // step after the tab change lets the new tab settle before cards are looked up.
  HeroLayer* openTab(int tabType) {
    HeroLayer* page = openHero();
    if (page) page->onClickDataTab(tabType);
    world->step();
    return page;
  }
  // Cards are named after their item id, so they are found by id and not by position. The list is
  // filled when its tab is opened, so call openTab first.
  static fh::GameObject* card(HeroLayer* page, const GearList& l, int id) {
    return (page->*l.list)->findChild(std::to_string(id));
  }
  // Leaves out cards that are being destroyed, which may still be children of the list after it
  // has been rebuilt.
  std::vector<std::string> liveCards(HeroLayer* page, const GearList& l) {
    std::vector<std::string> names;
    for (const auto& c : (page->*l.list)->children())
      if (!c->isDestroying()) names.push_back(c->name());
    return names;
  }
};

TEST_F(HeroGearTest, EachCardOffersWhatItsRowAndTheProfileAllow) {
  for (const GearList& l : kLists) {
    SCOPED_TRACE(l.name);
    // Every round needs a fresh world and profile, so the fixture is restarted by hand. The pairs
    // stay balanced: gtest's own SetUp comes before the first TearDown, and its TearDown follows
    // the last SetUp. No pointer from an earlier round may be used after this.
    TearDown();
    SetUp();
    // Item 2 bought earlier; the special item 4 owned (a gift) is still not offered here.
    startMenu({{std::string(l.ownedKey) + "2", 1}, {std::string(l.ownedKey) + "4", 1}});
    HeroLayer* page = openTab(l.tabType);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(liveCards(page, l), (std::vector<std::string>{"1", "2", "3", "4"})) << "file order";

    // Item 1 is not among the seeded keys, yet it is owned and worn: a free item needs no purchase
    // record.
    fh::GameObject* free = card(page, l, 1);
    EXPECT_TRUE(shown(free, "btn_equiped")) << "the free item is worn";
    EXPECT_FALSE(shown(free, "btn_equip"));
    EXPECT_FALSE(shown(free, "btn_buy"));
    EXPECT_EQ(textOf(free, "desc"), "") << "no bonus, no description";

    fh::GameObject* bought = card(page, l, 2);
    EXPECT_TRUE(shown(bought, "btn_equip"));
    EXPECT_FALSE(shown(bought, "btn_equiped"));
    EXPECT_FALSE(shown(bought, "payNum"));

    fh::GameObject* forSale = card(page, l, 3);
    EXPECT_TRUE(shown(forSale, "btn_buy"));
    EXPECT_TRUE(shown(forSale, "payIcon"));
    EXPECT_EQ(spriteOf(forSale, "payIcon"), "icon_2");
    EXPECT_EQ(textOf(forSale, "payNum"), "300");
    EXPECT_FALSE(shown(forSale, "btn_equip"));
    EXPECT_EQ(textOf(forSale, "desc"), l.diamondDesc) << "{0} is the bonus x 100";

    fh::GameObject* special = card(page, l, 4);
    for (const char* control : {"btn_buy", "btn_equip", "btn_equiped", "payIcon", "payNum"})
      EXPECT_FALSE(shown(special, control)) << control;
    EXPECT_TRUE(shown(special, "tip_special"));

    // The page remembers the card that carries the badge, separately for skins and weapons.
    // Comparing the member pointer tells which of the two this round is about.
    EXPECT_EQ(l.list == &HeroLayer::skinListContent ? page->cur_equipedSkin_item.get() : page->cur_equipedWeapon_item.get(),
              free);
    EXPECT_EQ(spriteOf(free, std::string(l.list == &HeroLayer::skinListContent ? "skinicon" : "weaponicon")),
              std::string(l.list == &HeroLayer::skinListContent ? "skin_1" : "weapon_1"));
  }
}

TEST_F(HeroGearTest, BuyingWithExactlyThePriceLeavesNothingAndOffersTheEquipButton) {
  for (const GearList& l : kLists) {
    SCOPED_TRACE(l.name);
    TearDown();
    SetUp();
    // The diamonds match the price of item 3 exactly, so a check that demanded more than the price
    // would fail here. 1299 gold is below both gold prices: 1 short of the weapon's 1300 and 201
    // short of the skin's 1500.
    MainLayer* menu = startMenu({{"material_2", 300}, {"material_1", 1299}});
    HeroLayer* page = openTab(l.tabType);
    ASSERT_NE(page, nullptr);

    press(card(page, l, 2), "btn_buy");  // one gold short
    EXPECT_EQ(toasts(), std::vector<std::string>{"金币不足"});
    EXPECT_EQ(material(MaterialType::Gold), 1299);
    // hasKey is stricter than reading a value with a default: a refused purchase must not even
    // write a zero.
    EXPECT_FALSE(fh::KeyValueStore::shared().hasKey(std::string(l.ownedKey) + "2"));
    EXPECT_TRUE(shown(card(page, l, 2), "btn_buy"));

    // The same card pointer is used before and after the purchase, so the card has to be updated
    // in place and not replaced.
    fh::GameObject* forSale = card(page, l, 3);
    press(forSale, "btn_buy");
    EXPECT_EQ(material(MaterialType::Diamond), 0);
    EXPECT_EQ(fh::KeyValueStore::shared().getInt(std::string(l.ownedKey) + "3", 0), 1);
    EXPECT_EQ(menu->text_diamond->getText(), "0") << "the top bar follows";
    for (const char* gone : {"payIcon", "payNum", "btn_buy"}) EXPECT_FALSE(shown(forSale, gone)) << gone;
    EXPECT_TRUE(shown(forSale, "btn_equip"));
    EXPECT_FALSE(shown(forSale, "btn_equiped")) << "bought, not worn";
    EXPECT_TRUE(shown(card(page, l, 1), "btn_equiped")) << "the old item is still worn";
    // The badges only show what the page displays. The profile is asked too, since buying must not
    // change the worn item there either.
    const int worn = l.list == &HeroLayer::skinListContent ? user().getHeroCurUseSkin(1) : user().getHeroCurUseWeapon(1);
    EXPECT_EQ(worn, 1);
  }
}

TEST_F(HeroGearTest, EquippingMovesTheBadgeAndReDressesTheMenusHeroAtOnce) {
  // Both items are owned but not worn, so the hero starts in skin 1 and each equip below is a real
  // change.
  MainLayer* menu = startMenu({{"skin2", 1}, {"weapon3", 1}});
  HeroLayer* page = openTab(2);
  ASSERT_NE(page, nullptr);
  // The renderer is looked up anew on each call, so a check after equipping reads the hero as it
  // is then and not through a pointer taken earlier.
  auto skinRenderer = [&] { return menu->heroObj->findChild("skin")->getComponent<fh::MeshRenderer>(); };
  ASSERT_EQ(skinRenderer()->material, "Materials/hero1_skin1");

  stopSounds();
  press(card(page, kLists[0], 2), "btn_equip");
  EXPECT_EQ(soundsPlaying("Audios/equip"), 1);
  EXPECT_EQ(user().getHeroCurUseSkin(1), 2);
  EXPECT_EQ(fh::KeyValueStore::shared().getInt("heroCurUseSkin1", 0), 2);
  EXPECT_EQ(skinRenderer()->material, "Materials/hero1_skin2") << "repainted at once";
  EXPECT_TRUE(shown(card(page, kLists[0], 2), "btn_equiped"));
  EXPECT_FALSE(shown(card(page, kLists[0], 1), "btn_equiped")) << "the badge moved";
  EXPECT_TRUE(shown(card(page, kLists[0], 1), "btn_equip"));
  EXPECT_EQ(page->cur_equipedSkin_item.get(), card(page, kLists[0], 2));

  page->onClickDataTab(4);
  world->step();
  press(card(page, kLists[1], 3), "btn_equip");
  EXPECT_EQ(user().getHeroCurUseWeapon(1), 3);
  for (const char* name : {"Weapons_1", "Weapons_3"}) {
    std::vector<fh::GameObject*> found;
    // Collects every object of this name at any depth, as a single lookup would check only one of
    // them. It is a std::function because a lambda held in auto cannot call itself by name.
    std::function<void(fh::GameObject*)> walk = [&](fh::GameObject* o) {
      if (o->name() == name) found.push_back(o);
      for (const auto& c : o->children()) walk(c.get());
    };
    walk(menu->heroObj.get());
    // Without this an empty result would pass, since the loop below would have nothing to check.
    ASSERT_FALSE(found.empty()) << name;
    // The weapons are switched by scale: the worn one has 1 and the other 0, while both stay in
    // the hierarchy.
    for (fh::GameObject* w : found)
      EXPECT_EQ(w->transform().localScale().x, std::string(name) == "Weapons_3" ? 1.0f : 0.0f) << name << " re-armed at once";
  }

  // Back on the skin tab, the badge is where the profile says.
  page->onClickDataTab(2);
  // The cards are checked again after the tab has been left and reopened, so the badge must also
  // come out right when it is derived from the profile.
  world->step();
  EXPECT_TRUE(shown(card(page, kLists[0], 2), "btn_equiped"));
  EXPECT_FALSE(shown(card(page, kLists[0], 1), "btn_equiped"));
}

struct SkillCase {
  int level;
  bool offered;
  // Price of the step from this level to the next. It is not compared when no upgrade is offered.
  const char* price;
};

TEST_F(HeroGearTest, TheSkillPanelShowsItsLevelTheLinesAndThePriceOfTheNextLevel) {
  // Level 3 is the last one, so it has no price and no button. From level 1 the next step costs
  // 2400, from level 2 it costs 4400.
  const SkillCase cases[] = {{1, true, "2400"}, {2, true, "4400"}, {3, false, ""}};
  for (const SkillCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    TearDown();
    SetUp();
    startMenu({{"heroCurSkillLevel1", c.level}});
    HeroLayer* page = openTab(3);
    ASSERT_NE(page, nullptr);
    fh::GameObject* panel = page->panel_skill.get();
    EXPECT_EQ(spriteOf(panel, "icon"), "skill_1");
    EXPECT_EQ(textOf(panel, "name"), "技能：万箭齐发");
    EXPECT_EQ(textOf(panel, "curLevel"), "等级：" + std::to_string(c.level));
    EXPECT_EQ(textOf(panel, "level2"), "等级2:射出2轮扇形箭雨，每轮9支箭");
    for (int k = 1; k <= 3; ++k) {
      auto* line = panel->findChild("level" + std::to_string(k))->getComponent<fh::Text>();
      EXPECT_FLOAT_EQ(line->color.a, k == c.level ? 1.0f : 0.5f) << "line " << k;
      EXPECT_NEAR(line->color.r, 140.0f / 255.0f, 1e-5f);
    }
    EXPECT_EQ(shown(panel, "btn_upgrade"), c.offered);
    EXPECT_EQ(shown(panel, "pay_icon"), c.offered);
    if (c.offered) {
      EXPECT_EQ(textOf(panel, "pay_icon/pay_num"), c.price);
      EXPECT_EQ(spriteOf(panel, "pay_icon"), "icon_1");
    }
  }
}

TEST_F(HeroGearTest, AnUpgradePaysThePriceOnceAndARefusedOneChangesNothing) {
  // Enough for the first upgrade and one gold short of the second: 6799 - 2400 leaves 4399, and
  // the next price is 4400.
  startMenu({{"material_1", 2400 + 4399}});
  HeroLayer* page = openTab(3);
  ASSERT_NE(page, nullptr);
  fh::GameObject* panel = page->panel_skill.get();

  stopSounds();
  press(panel, "btn_upgrade");
  EXPECT_EQ(soundsPlaying("Audios/skillUpgrade"), 1);
  EXPECT_EQ(user().getHeroCurSkillLevel(1), 2);
  EXPECT_EQ(fh::KeyValueStore::shared().getInt("heroCurSkillLevel1", 0), 2);
  EXPECT_EQ(material(MaterialType::Gold), 4399);
  EXPECT_EQ(textOf(panel, "pay_icon/pay_num"), "4400") << "the panel shows the next price";
  // The panel is refreshed after an upgrade. If the refresh added another listener to the button,
  // a single tap would then pay and upgrade twice.
  EXPECT_EQ(panel->findChild("btn_upgrade")->getComponent<fh::Button>()->listenerCount(), 1u) << "one action, not two";

  // The refusal has to leave level and gold exactly as the first upgrade left them.
  press(panel, "btn_upgrade");  // one short
  EXPECT_EQ(toasts(), std::vector<std::string>{"金币不足"});
  EXPECT_EQ(user().getHeroCurSkillLevel(1), 2);
  EXPECT_EQ(material(MaterialType::Gold), 4399);
}

TEST_F(HeroGearTest, TheNextBattlesHeroCarriesTheBoughtSkinWeaponAndTalent) {
  // Hero 1 at level 1 (its heroLevel row): +15 % health skin 3, +10 % attack weapon 2, one HP talent
  // point (+3 % of the base health, cut towards zero).
  MainLayer* menu = startMenu({{"material_2", 300}, {"material_1", 1300}, {"material_10", 1}});
  HeroLayer* page = openTab(2);
  ASSERT_NE(page, nullptr);
  press(card(page, kLists[0], 3), "btn_buy");
  press(card(page, kLists[0], 3), "btn_equip");
  page->onClickDataTab(4);
  world->step();
  press(card(page, kLists[1], 2), "btn_buy");
  press(card(page, kLists[1], 2), "btn_equip");
  // The talent rows are on tab 1, so the page must go back there before the button can be pressed.
  page->onClickDataTab(1);
  world->step();
  press(page->panel_data->findChild("dataTypes/DataItem0"), "btn_addPoint");
  world->step();

  // Everything was bought through the page, so the battle has to pick up the skin, weapon and
  // talent from the profile.
  menu->enterGame(GameMode::Single);
  world->runFor(0.5f);
  GameScript* game = GameScript::s_instance.get();
  ASSERT_NE(game, nullptr);
  HeroScript* hero = game->myHeroScript.get();
  ASSERT_NE(hero, nullptr);
  const HeroLevelData* base = HeroLevelEntity::getInstance()->getDataById(1, 1);
  // The expected values are worked out from the table row, so the test follows a change to the
  // base numbers.
  ASSERT_NE(base, nullptr);
  const float hp = static_cast<float>(base->hp), atk = static_cast<float>(base->atk);
  // The talent share is cut to an integer before it is added, and the skin's 15 % applies to the
  // base alone. With a base of 250, 7.5 is cut to 7, and 37.5 + 257 = 294.5 is cut to 294.
  const int talent = static_cast<int>(0.03f * hp);
  EXPECT_EQ(hero->getAllHP(), static_cast<int>(0.15f * hp + static_cast<float>(base->hp + talent)));
  EXPECT_EQ(hero->getAtk(), static_cast<int>(0.1f * atk + atk));
  EXPECT_EQ(hero->cur_hp, hero->getAllHP()) << "it starts at full health";
}

}  // namespace
