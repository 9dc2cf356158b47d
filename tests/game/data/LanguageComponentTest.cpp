// Scene labels that show keyed texts and follow language switches.
#include <gtest/gtest.h>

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

}  // namespace
