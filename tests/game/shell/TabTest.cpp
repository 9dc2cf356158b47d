// A tab group: the chosen member shows its selected sprite, the other members their unselected one.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/shell/TabBase.h"
#include "game/shell/TabUtil.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace {

// Setup and sprite() use the world made by the base fixture, so ShellTest::SetUp() has to run
// first.
class TabTest : public shell_test::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    tabs = world->instantiate("Prefabs/Tabs");
    ASSERT_TRUE(tabs);
    // A frame passes before the test body, as it does again after tab3 is switched on, so the list
    // is read once joining has had its chance.
    world->step();
  }
  // Reads the Image anew on every call. The child must exist and carry an Image, since neither
  // pointer is checked.
  std::string sprite(const char* tab) { return tabs->findChild(tab)->getComponent<fh::Image>()->spriteRef().text(); }
  fh::Ref<fh::GameObject> tabs;
};

TEST_F(TabTest, MembersJoinWhenFirstEnabledAndTheChosenOneIsSelected) {
  auto* group = tabs->getComponent<TabUtil>();
  ASSERT_EQ(group->list.size(), 2u) << "the switched-off tab has not joined";
  EXPECT_EQ(group->list[0].get(), tabs->findChild("tab1")->getComponent<TabBase>());

  // Here the choice arrives through the Button; further down choice() is called directly, so both
  // routes are covered.
  tabs->findChild("tab2")->getComponent<fh::Button>()->click();
  EXPECT_EQ(sprite("tab1"), "Atlas/main:tab_off");
  EXPECT_EQ(sprite("tab2"), "Atlas/main:tab_on");
  EXPECT_EQ(sprite("tab3"), "Atlas/main:btn_grey") << "an unregistered member is left alone";

  tabs->findChild("tab2")->getComponent<TabBase>()->choice();  // chosen again: the same sprites
  EXPECT_EQ(sprite("tab1"), "Atlas/main:tab_off");
  EXPECT_EQ(sprite("tab2"), "Atlas/main:tab_on");

  tabs->findChild("tab3")->setActive(true);
  world->step();
  ASSERT_EQ(group->list.size(), 3u);
  // Now that tab3 is a member, this choice must repaint it too: btn_grey becomes tab_off.
  tabs->findChild("tab1")->getComponent<TabBase>()->choice();
  EXPECT_EQ(sprite("tab1"), "Atlas/main:tab_on");
  EXPECT_EQ(sprite("tab2"), "Atlas/main:tab_off");
  EXPECT_EQ(sprite("tab3"), "Atlas/main:tab_off");
}

}  // namespace
