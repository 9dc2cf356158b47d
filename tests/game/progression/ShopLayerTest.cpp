// The shop on its real template: the free items' clock, the advert that never comes, the grant a
// watched advert would bring, and purchases with their effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/CommonUtil.h"
#include "game/data/LocalDataUtil.h"
#include "tests/game/progression/ProgressionTestSupport.h"

namespace {

using progression_test::ProgressionTest;

// These tests open the shop from the main menu and drive it in three ways: by a player's press, by
// calling the advert's callback onFreeVideoEnd directly, and by giving refreshFreeItems a chosen
// time. A claim of a free item goes through the callback into the store under a key ending in the
// item's id, and the clock works out the remaining rest from that value. Purchases are judged by
// the balances, the sound, the fly effect and the reward popup.
class ShopLayerTest : public ProgressionTest {
protected:
  // The lookups are not checked, so id has to belong to a free slot that exists.
  fh::Button* freeButton(ShopLayer* shop, int id) {
    return shop->freeSlot(id)->findChild("btn_get")->getComponent<fh::Button>();
  }
};

// One moment on item 1's clock and what its button should then show. With a rest of 600 s and 30 s
// gone since the claim, 570 s are left, written 00:09:30.
struct ClockCase {
  const char* stored;  // "" = nothing stored
  // Counted from the fixed claim time; not used when nothing is stored.
  int secondsSinceClaim;
  bool ready;
  const char* text;  // "" = the localized "get"
};

TEST_F(ShopLayerTest, AFreeItemRestsForItsCooldownAndIsReadyTheSecondAfter) {
  // Item 1 of the fixture shop rests for 600 s after a claim.
  const ClockCase cases[] = {
      {"", 0, true, ""},             // never claimed: "0" since 1970
      {"claim", 30, false, "00:09:30"},
      {"claim", 600, false, "00:00:00"},  // exactly the cooldown: not yet (strictly longer)
      {"claim", 601, true, ""},
  };
  useTables("ShopClock");
  startMenu();
  ShopLayer* shop = openShop();
  ASSERT_NE(shop, nullptr);
  const int64_t claim = 1700000000;
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.secondsSinceClaim) + " s after " + (*c.stored ? "a claim" : "no claim"));
    // The value stays in the store for the cases that follow, so the case without a claim has to
    // come first.
    if (*c.stored) LocalDataUtil::setLocalData<std::string>("beforeGetRewardTime1", std::to_string(claim));
    // The time is passed in, so the edge between 600 and 601 seconds is tested without waiting. No
    // world step runs inside the loop, so the page's own clock does not redraw the slot before the
    // checks.
    shop->refreshFreeItems(*c.stored ? claim + c.secondsSinceClaim : CommonUtil::getTimeStamp_Second());
    EXPECT_EQ(freeButton(shop, 1)->interactable, c.ready);
    EXPECT_EQ(textOf(shop->freeSlot(1), "btn_get/Text"), *c.text ? c.text : "领取");
  }
}

TEST_F(ShopLayerTest, TheSlotsShowEveryRowsRewardAndPrice) {
  startMenu();
  ShopLayer* shop = openShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(textOf(shop->freeSlot(1), "icon/Text"), "X300");
  EXPECT_EQ(spriteOf(shop->freeSlot(2), "icon"), "shop_diamond_free");
  EXPECT_EQ(textOf(shop->freeSlot(2), "btn_get/Text"), "领取");
  struct Bought {
    int id;
    const char* count;
    const char* priceIcon;
    const char* price;
  };
  // The price icon is named after the material that is paid: item 5 costs 3000 of material 1 and
  // shows icon_1.
  for (const Bought& b : {Bought{3, "X1000", "icon_2", "50"}, Bought{4, "X6000", "icon_2", "250"},
                          Bought{5, "X3", "icon_1", "3000"}, Bought{6, "X10", "icon_2", "150"}}) {
    fh::GameObject* slot = shop->buySlot(b.id);
    ASSERT_NE(slot, nullptr) << b.id;
    EXPECT_EQ(textOf(slot, "icon/Text"), b.count) << b.id;
    EXPECT_EQ(spriteOf(slot, "btn_get/Image"), b.priceIcon) << b.id;
    EXPECT_EQ(textOf(slot, "btn_get/Text"), b.price) << b.id;
  }
  EXPECT_EQ(shop->gameObject().transform().localPosition().y, 0.0f) << "slid up into place";
}

TEST_F(ShopLayerTest, AFreeItemAsksForAnAdvertWhichNeverComes) {
  startMenu();
  ShopLayer* shop = openShop();
  ASSERT_NE(shop, nullptr);
  press(shop->freeSlot(1), "btn_get");
  EXPECT_EQ(toasts(), std::vector<std::string>{"暂时没有可播放的视频，请稍后再试"});
  EXPECT_EQ(material(MaterialType::Gold), 0);
  // Without a stored claim time no cooldown starts, so the button stays usable for another try.
  EXPECT_FALSE(fh::KeyValueStore::shared().hasKey("beforeGetRewardTime1"));
  EXPECT_TRUE(freeButton(shop, 1)->interactable);
}

TEST_F(ShopLayerTest, AWatchedAdvertGrantsTheItemAndStartsItsCooldown) {
  MainLayer* menu = startMenu();
  ShopLayer* shop = openShop();
  ASSERT_NE(shop, nullptr);
  shop->onFreeVideoEnd(1, false);  // not watched to the end
  EXPECT_EQ(material(MaterialType::Gold), 0);
  EXPECT_FALSE(fh::KeyValueStore::shared().hasKey("beforeGetRewardTime1"));

  // Silences what the menu and page may still be playing, so that the count below belongs to the
  // grant.
  stopSounds();
  // The claim is stamped from the real clock, so it is checked against a reading on each side and
  // not against one value.
  const int64_t before = CommonUtil::getTimeStamp_Second();
  shop->onFreeVideoEnd(1, true);
  const int64_t after = CommonUtil::getTimeStamp_Second();
  EXPECT_EQ(material(MaterialType::Gold), 300);
  EXPECT_EQ(menu->text_gold->getText(), "300");
  EXPECT_EQ(soundsPlaying("Audios/getGold"), 1);
  const std::string stored = fh::KeyValueStore::shared().getString("beforeGetRewardTime1", "");
  const int64_t claim = std::stoll(stored);
  // Parsing stops at the first character that is not a digit, so only a plain number survives the
  // round trip: "1700000000.5" would come back shorter.
  EXPECT_EQ(stored, std::to_string(claim)) << "whole seconds as decimal text";
  EXPECT_GE(claim, before);
  EXPECT_LE(claim, after);
  EXPECT_FALSE(freeButton(shop, 1)->interactable) << "no second grant during the cooldown";
  EXPECT_EQ(textOf(shop->freeSlot(1), "btn_get/Text"), "04:00:00") << "the whole cooldown of 14400 s left";
  // The diamonds fly, whatever the reward.
  EXPECT_NEAR(menu->zuanshiEffect->transform().position().x, shop->freeSlot(1)->findChild("icon")->transform().position().x, 1e-3);

  world->step();
  auto* popup = world->findComponent<RewardLayer>("Canvas_High/RewardLayer");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(textOf(&popup->gameObject(), "bg/rewards/item_1/Text"), "x300");

  // The sound follows the reward: item 1 paid gold with getGold, item 2 pays diamonds with
  // getDiamond.
  shop->onFreeVideoEnd(2, true);
  EXPECT_EQ(material(MaterialType::Diamond), 20);
  EXPECT_EQ(soundsPlaying("Audios/getDiamond"), 1);
}

struct BuyCase {
  int goodsId;
  const char* effect;  // the menu's fly effect that plays, "" = none
};

TEST_F(ShopLayerTest, APurchaseWithExactlyThePricePaysTheRewardAndFliesItsCoins) {
  const BuyCase cases[] = {{3, "fewGoldEffect"}, {4, "manyGoldEffect"}, {6, ""}};
  for (const BuyCase& c : cases) {
    SCOPED_TRACE("goods " + std::to_string(c.goodsId));
    // SetUp has already built a world, and later rounds find the one of the case before. It is
    // closed first, so that balances, toasts and popups do not reach the next case.
    TearDown();
    SetUp();
    const ShopData* row = nullptr;
    MainLayer* menu = startMenu();
    row = ShopEntity::getInstance()->getDataById(c.goodsId);
    // Both cells have to parse, as the results are dereferenced directly. For item 3 they give a
    // price of 50 of material 2 and a reward of 1000 of material 1.
    const MaterialAmount price = *TableCells::parseMaterialAmount(row->pay);
    const MaterialAmount reward = *TableCells::parseMaterialAmount(row->reward);
    user().changeMaterial(price.id, price.count);
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    // An effect that plays is moved to the bought item's icon, so the places before the purchase
    // show which one stayed where it was.
    const fh::Vec3 home[] = {menu->fewGoldEffect->transform().position(), menu->manyGoldEffect->transform().position()};

    stopSounds();
    press(shop->buySlot(c.goodsId), "btn_get");
    EXPECT_EQ(user().getMaterial(price.id), 0) << "exactly the price";
    EXPECT_EQ(user().getMaterial(reward.id), reward.count);
    EXPECT_EQ(soundsPlaying("Audios/getGold"), 1) << "every purchase";
    const fh::Vec3 icon = shop->buySlot(c.goodsId)->findChild("icon")->transform().position();
    // Each line compares two truths: the effect is at the icon exactly when the case names it. For
    // goods 6 both right sides are false, so neither effect may be there.
    EXPECT_EQ(menu->fewGoldEffect->transform().position().x == icon.x, std::string(c.effect) == "fewGoldEffect");
    EXPECT_EQ(menu->manyGoldEffect->transform().position().x == icon.x, std::string(c.effect) == "manyGoldEffect");
    if (!*c.effect) {
      EXPECT_EQ(menu->fewGoldEffect->transform().position().x, home[0].x);
      EXPECT_EQ(menu->manyGoldEffect->transform().position().x, home[1].x);
    }
    world->step();
    EXPECT_NE(world->find("Canvas_High/RewardLayer"), nullptr);

    press(shop->buySlot(c.goodsId), "btn_get");  // nothing left to pay with
    const MaterialData* m = MaterialEntity::getInstance()->getDataById(price.id);
    EXPECT_EQ(toasts(), std::vector<std::string>{m->name + "不足"});
    EXPECT_EQ(user().getMaterial(reward.id), reward.count);
  }
}

TEST_F(ShopLayerTest, TheClockStopsWithThePage) {
  startMenu();
  ShopLayer* shop = openShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(shop->isInvoking("onInvokeSecond"));
  // Switching the page off cancels the repeating call at once; no world step is needed before the
  // check.
  shop->gameObject().setActive(false);
  EXPECT_FALSE(shop->isInvoking("onInvokeSecond"));
}

}  // namespace
