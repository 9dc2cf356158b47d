// The achievement list and the reward popup on their real templates, over a fixture table:
//  1 kills 37/100 (unreached), 2 level >= 0 (reached, "{0}" kept), 3 level >= 1 with a three-entry
//  reward, 4 of type 4 (never listed), 5 map 1 cleared (claimed before), 6 level >= 5 (unreached).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "tests/game/progression/ProgressionTestSupport.h"

namespace {

using progression_test::ProgressionTest;

// Each test opens its own page: no row, balance or claim carries over from one test to the next.
class AchievementLayerTest : public ProgressionTest {
protected:
  // The fixture table is chosen before the menu starts, so the list is built from it. The seeded
  // values give achievement 1 its 37 kills, feed the map goal of achievement 5 and mark 5 as
  // claimed.
  AchievementLayer* openFixtureList() {
    useTables("Achievements");
    startMenu({{"killEnemy", 37}, {"mapId1", 16}, {"achievement5", 1}});
    return openAchievements();
  }
  // Rows already marked for destruction can still hang under listContent, so they are skipped.
  // Otherwise a removed row would count as listed.
  std::vector<std::string> listed(AchievementLayer* page) {
    std::vector<std::string> names;
    for (const auto& c : page->listContent->children())
      if (!c->isDestroying()) names.push_back(c->name());
    return names;
  }
  fh::GameObject* item(AchievementLayer* page, int id) { return page->listContent->findChild(std::to_string(id)); }
};

TEST_F(AchievementLayerTest, TheListHoldsReadyThenUnreachedThenClaimedInFileOrder) {
  AchievementLayer* page = openFixtureList();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(listed(page), (std::vector<std::string>{"2", "3", "1", "6", "5"})) << "type 4 is not listed";

  struct State {
    int id;
    const char* button;  // the one state control shown
  };
  for (const State& s : {State{2, "btn_get"}, State{3, "btn_get"}, State{1, "btn_weidacheng"}, State{6, "btn_weidacheng"},
                         State{5, "btn_hasGet"}}) {
    // All three controls are checked on every row, which proves that exactly one is shown. Row 1,
    // for example, must show btn_weidacheng and hide the other two.
    for (const char* b : {"btn_get", "btn_weidacheng", "btn_hasGet"})
      EXPECT_EQ(shown(item(page, s.id), b), std::string(b) == s.button) << "achievement " << s.id << ": " << b;
  }
}

TEST_F(AchievementLayerTest, DescriptionsPutTheGoalInARedSpan) {
  AchievementLayer* page = openFixtureList();
  ASSERT_NE(page, nullptr);
  // The raw markup is compared, so the spaces inside the color tag count as well.
  EXPECT_EQ(textOf(item(page, 1), "desc"), "累计击败<color=#D22B2B> 37/100 </color>只怪物") << "kills so far / goal";
  EXPECT_EQ(textOf(item(page, 2), "desc"), "玩家等级达到{0}级") << "param1 0 leaves {0} as it is";
  EXPECT_EQ(textOf(item(page, 6), "desc"), "玩家等级达到<color=#D22B2B> 5 </color>级");
  EXPECT_EQ(textOf(item(page, 5), "desc"), "通关<color=#D22B2B> 迷雾洞窟 </color>的全部关卡") << "the map's name";
}

TEST_F(AchievementLayerTest, RewardIconsShowOneOrTwoEntriesAndNoneForThreeOrClaimed) {
  AchievementLayer* page = openFixtureList();
  ASSERT_NE(page, nullptr);
  // A lone entry goes to reward_icon3, while a pair takes reward_icon1 and reward_icon2. An entry
  // is material:amount, so "2:30" gives icon_2 and x30.
  fh::GameObject* one = item(page, 1);  // "2:30"
  EXPECT_TRUE(shown(one, "reward_icon3"));
  EXPECT_FALSE(shown(one, "reward_icon1"));
  EXPECT_EQ(spriteOf(one, "reward_icon3"), "icon_2");
  EXPECT_EQ(textOf(one, "reward_icon3/reward_num"), "x30");
  fh::GameObject* two = item(page, 6);  // "2:50;10:3"
  EXPECT_TRUE(shown(two, "reward_icon1"));
  EXPECT_TRUE(shown(two, "reward_icon2"));
  EXPECT_FALSE(shown(two, "reward_icon3"));
  EXPECT_EQ(spriteOf(two, "reward_icon2"), "icon_10");
  EXPECT_EQ(textOf(two, "reward_icon2/reward_num"), "x3");
  for (int id : {3, 5})  // three entries; claimed
    for (const char* icon : {"reward_icon1", "reward_icon2", "reward_icon3"})
      EXPECT_FALSE(shown(item(page, id), icon)) << id << " " << icon;
}

TEST_F(AchievementLayerTest, AClaimPaysEveryEntryRecordsItAndShowsThePopup) {
  AchievementLayer* page = openFixtureList();
  ASSERT_NE(page, nullptr);
  // Silences what opening the page played, so the count of one below can only come from the claim.
  stopSounds();
  press(item(page, 3), "btn_get");  // "1:100;2:5;10:1"
  EXPECT_EQ(soundsPlaying("Audios/getReward"), 1);
  // No materials were seeded, so each balance must equal its entry: "1:100" gives 100 gold, "2:5"
  // five diamonds, "10:1" one talent.
  EXPECT_EQ(material(MaterialType::Gold), 100);
  EXPECT_EQ(material(MaterialType::Diamond), 5);
  EXPECT_EQ(material(MaterialType::Talent), 1);
  EXPECT_TRUE(user().checkAchievementIsGet(3));
  // The claim must reach the store as well as the profile in memory. The key has the same form as
  // the "achievement5" seeded for the earlier claim.
  EXPECT_EQ(fh::KeyValueStore::shared().getInt("achievement3", 0), 1);
  EXPECT_FALSE(shown(item(page, 3), "btn_get"));
  EXPECT_TRUE(shown(item(page, 3), "btn_hasGet"));
  EXPECT_EQ(listed(page), (std::vector<std::string>{"2", "3", "1", "6", "5"})) << "changed in place";

  world->step();
  auto* popup = world->findComponent<RewardLayer>("Canvas_High/RewardLayer");
  ASSERT_NE(popup, nullptr);
  fh::GameObject* root = &popup->gameObject();
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(root->findChild("bg/rewards/item_" + std::to_string(k))->activeSelf()) << k;
  EXPECT_EQ(textOf(root, "bg/rewards/item_1/Text"), "x100");
  EXPECT_EQ(spriteOf(root, "bg/rewards/item_2/icon"), "icon_2");
  EXPECT_EQ(textOf(root, "bg/rewards/item_3/Text"), "x1");

  // Opened again, the claimed one is listed last with the earlier claim, without icons.
  closePages();
  // The pointer is fetched again because closePages ended the page it referred to. Only this
  // rebuild sorts row 3 in with the claimed ones, ahead of 5 by file order.
  page = openAchievements();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(listed(page), (std::vector<std::string>{"2", "1", "6", "3", "5"}));
  EXPECT_TRUE(shown(item(page, 3), "btn_hasGet"));
}

// texts has one entry for each of the three slots, so slot k reads index k - 1. An empty entry
// means that only the slot's inactive state is checked.
struct PopupCase {
  const char* rewards;
  std::vector<std::string> texts;  // per slot, "" = inactive
};

TEST_F(AchievementLayerTest, TheRewardPopupFillsOneToThreeSlotsAndClosesWhenTapped) {
  const PopupCase cases[] = {
      {"1:500", {"x500", "", ""}},
      {"2:20;10:3", {"x20", "x3", ""}},
      {"1:1;2:2;10:3;1:4", {"x1", "x2", "x3"}},  // a fourth entry is not shown
  };
  startMenu();
  // The cases share one menu, so each popup has to be gone before the next opens. The last check
  // in the loop makes sure of it.
  for (const PopupCase& c : cases) {
    SCOPED_TRACE(c.rewards);
    RewardLayer* popup = RewardLayer::showRewards(c.rewards);
    ASSERT_NE(popup, nullptr);
    fh::GameObject* root = &popup->gameObject();
    EXPECT_EQ(root->parent(), world->find("Canvas_High")) << "on the high canvas";
    for (int k = 1; k <= 3; ++k) {
      fh::GameObject* slot = root->findChild("bg/rewards/item_" + std::to_string(k));
      const std::string& want = c.texts[static_cast<size_t>(k - 1)];
      EXPECT_EQ(slot->activeSelf(), !want.empty()) << "slot " << k;
      if (!want.empty()) EXPECT_EQ(textOf(slot, "Text"), want) << "slot " << k;
    }
    world->runFor(0.5f);
    EXPECT_NEAR(root->findChild("bg")->transform().localScale().x, 1.0f, 1e-4) << "grown in";
    // A Ref is held instead of the raw pointer because the tap destroys the popup. The Ref then
    // turns false, whereas root would dangle.
    fh::Ref<fh::GameObject> ref = root->ref();
    press(root, "mask");
    world->runFor(0.5f);
    EXPECT_FALSE(ref) << "gone after its shrink-out";
  }

  // Escape on the desktop closes it the same way.
  fh::Ref<fh::GameObject> byKey = RewardLayer::showRewards("1:5")->gameObject().ref();
  world->runFor(0.5f);
  fh::Input::instance().scripted().key("Escape");
  // This wait has to cover both the key being read and the shrink-out.
  world->runFor(0.6f);
  EXPECT_FALSE(byKey);

  // An empty list still opens a popup, but its slots stay as the template has them, so item_1
  // remains active.
  RewardLayer* empty = RewardLayer::showRewards("");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->gameObject().findChild("bg/rewards/item_1")->activeSelf()) << "no rewards: nothing changes";
}

}  // namespace
