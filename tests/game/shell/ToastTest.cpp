// Toasts: copies of "Prefabs/Commons/Toast" on the high canvas that float up and go after 1 s, and
// the hooks through which the sound switches and the profile reach them.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace {

class ToastTest : public shell_test::ShellTest {
protected:
  // Frames of 0.05 s make the times below whole steps: 20 frames are one second.
  ToastTest() : ShellTest(0.05f) {}
  // Looks at direct children only and keeps their order, so the oldest toast comes first. The raw
  // pointers hold only while the toasts live.
  std::vector<fh::GameObject*> toasts(fh::GameObject* canvas) {
    std::vector<fh::GameObject*> out;
    for (auto& c : canvas->children())
      if (c->name() == "Toast") out.push_back(c.get());
    return out;
  }
  std::string textOf(fh::GameObject* toast) {
    auto* t = toast->findChild("Text")->getComponent<fh::Text>();
    // A marker instead of a null access: a toast without the component fails the comparison with
    // readable text.
    return t ? t->text : "<no text>";
  }
};

TEST_F(ToastTest, ThreeInOneFrameStackNewestOnTopAndAllGoAfterOneSecond) {
  fh::GameObject* high = nullptr;
  fh::Canvas::createStandard(nullptr, &high);
  ToastScript::show("一");
  ToastScript::show("二");
  ToastScript::show("three");
  auto shown = toasts(high);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(textOf(shown[0]), "一");
  EXPECT_EQ(textOf(shown[1]), "二");
  EXPECT_EQ(textOf(shown[2]), "three");
  EXPECT_EQ(high->children().back().get(), shown[2]) << "the newest draws on top";
  // One start height serves for all three, because they were shown with no frame between them.
  const float startY = shown[0]->transform().localPosition().y;

  world->step(10);  // 0.5 s
  ASSERT_EQ(toasts(high).size(), 3u);
  for (auto* t : shown) {
    EXPECT_GT(t->transform().localPosition().y, startY);
    EXPECT_LT(t->transform().localPosition().y, 200.0f);
  }
  // 10 + 9 = 19 frames, one short of the full second, so all three must still be there.
  world->step(9);  // 0.95 s
  EXPECT_EQ(toasts(high).size(), 3u);
  world->step(1);  // 1 s: at (0, 200, 0), then gone
  EXPECT_TRUE(toasts(high).empty());
}

TEST_F(ToastTest, TheCanvasIsFoundAgainOnceTheOldOneIsGone) {
  fh::GameObject* high = nullptr;
  fh::Canvas::createStandard(nullptr, &high);
  ToastScript::show("a");
  EXPECT_EQ(ToastScript::s_canvas.get(), high);
  fh::GameObject::destroy(high);
  // The static reference must read as empty after this frame, which shows that it does not keep
  // the destroyed canvas alive.
  world->step();
  EXPECT_FALSE(ToastScript::s_canvas);

  // A plain object with the right name is enough for show() to find; no canvas component is added
  // here.
  auto fresh = world->create("Canvas_High");
  ToastScript::show("b");
  EXPECT_EQ(ToastScript::s_canvas.get(), fresh.get());
  ASSERT_EQ(toasts(fresh.get()).size(), 1u);
  EXPECT_EQ(textOf(toasts(fresh.get())[0]), "b");
}

TEST_F(ToastTest, WithoutAHighCanvasTheFailureIsLoggedAndTheCallerGoesOn) {
  // No canvas was created in this test. An exception leaving show() would fail the test before the
  // log is checked.
  ToastScript::show("lost");
  EXPECT_TRUE(logged("ToastScript.show异常："));
  EXPECT_TRUE(logged("Canvas_High"));
}

TEST_F(ToastTest, ATemplateWithoutTextIsLoggedAndLeavesNoCopyBehind) {
  // The front root is searched before the others, so show() copies the Toast template of this
  // folder.
  fh::resources().pushFrontRoot(std::filesystem::path(FH_TEST_RESOURCES_DIR) / "Shell/ToastWithoutText");
  fh::GameObject* high = nullptr;
  fh::Canvas::createStandard(nullptr, &high);
  ToastScript::show("lost");
  EXPECT_TRUE(logged("has no child \"Text\""));
  // The copy is looked for only after a frame, when a pending removal has been carried out.
  world->step();
  EXPECT_TRUE(toasts(high).empty());
}

TEST_F(ToastTest, TheStartUpRoutesTheSoundAndProfileMessagesToToasts) {
  Global* root = buildStart();
  ASSERT_NE(root, nullptr);
  // The hook is called next, so the test has to stop here if it is empty.
  ASSERT_TRUE(AudioScript::toastHook);
  AudioScript::toastHook("声音已关闭");
  // Upgrading a skill past its top level is refused with a message.
  for (int i = 0; i < 3; ++i) UserData::getInstance()->upgradeHeroSkillLevel(1);  // 1 -> 2 -> 3, then refused
  auto shown = toasts(root->canvas_high.get());
  // One toast comes from the sound hook and one from the third upgrade; the two upgrades that
  // succeed must show none.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(textOf(shown[0]), "声音已关闭");
  EXPECT_EQ(textOf(shown[1]), "当前技能已满级，不可再升级");
}

}  // namespace
