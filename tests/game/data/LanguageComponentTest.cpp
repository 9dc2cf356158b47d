// Scene labels that show keyed texts and follow language switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "game/data/LanguageComponent.h"
#include "support/harness.h"
#include "tests/game/data/TableFixture.h"

namespace {

class LanguageComponentTest : public TableFixture {
protected:
  void SetUp() override {
    world = std::make_unique<fh::test::TestWorld>();
    TableFixture::SetUp();  // the fixture tables, after the world set its own roots
  }
  void TearDown() override {
    TableFixture::TearDown();
    world.reset();
  }
  fh::Text* label(const std::string& name, const std::string& key) {
    auto obj = world->create(name);
    auto* t = obj->addComponent<fh::Text>();
    obj->addComponent<LanguageComponent>()->key = key;
    return t;
  }
  std::unique_ptr<fh::test::TestWorld> world;
};

TEST_F(LanguageComponentTest, ShowsItsKeyWhenStartedAndFollowsASwitch) {
  fh::Text* a = label("a", "get");
  fh::Text* b = label("b", "hp");
  world->step();
  EXPECT_EQ(a->getText(), "领取");
  EXPECT_EQ(b->getText(), "生命");
  EXPECT_TRUE(LanguageManager::switchLanguage(2));
  EXPECT_EQ(a->getText(), "Get") << "labels change at once";
  EXPECT_EQ(b->getText(), "HP");
}

TEST_F(LanguageComponentTest, ADestroyedLabelIsNoLongerRefreshedAndALabelWithoutTextIsLeftAlone) {
  fh::Text* a = label("a", "get");
  auto bare = world->create("bare");
  bare->addComponent<LanguageComponent>()->key = "hp";
  world->step();
  fh::GameObject::destroy(a->gameObject().ref());
  world->step();
  LanguageManager::switchLanguage(2);  // must not touch the destroyed label
  world->step();
  // The bare object gets a label later: the next refresh finds it.
  auto* late = bare->addComponent<fh::Text>();
  LanguageManager::refresh();
  EXPECT_EQ(late->getText(), "HP");
}

// A screen's texts filled in code follow a switch through the same list as the labels, in
// subscription order, for as long as the screen exists.
TEST_F(LanguageComponentTest, AScreensRedrawFollowsSwitchesUntilTheScreenIsGone) {
  fh::Text* before = label("before", "get");
  auto screen = world->create("screen");
  fh::Text* filled = screen->addComponent<fh::Text>();
  std::vector<std::string> order;
  LanguageManager::addListener(*filled, [&] {
    order.push_back("screen");
    filled->setText(LanguageManager::getValueByKey("hp") + " 100");
  });
  fh::Text* after = label("after", "get");
  world->step();
  LanguageManager::addListener([&] { order.push_back(before->getText() + "|" + after->getText()); });

  LanguageManager::switchLanguage(2);
  EXPECT_EQ(filled->getText(), "HP 100");
  EXPECT_EQ(order, (std::vector<std::string>{"screen", "Get|Get"})) << "the screen before the later label";

  fh::GameObject::destroy(screen.get());
  world->step();
  order.clear();
  LanguageManager::switchLanguage(1);  // must not reach the destroyed screen
  EXPECT_EQ(order, (std::vector<std::string>{"领取|领取"}));
}

}  // namespace
