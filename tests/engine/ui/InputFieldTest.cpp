/*
 * Drives a text field the way a player would: a tap gives it focus, then typed text, keys or
 * composition events are fed to the input and the world is stepped before anything is read. The
 * fixture builds one field with two Text children, one for the typed text and one for the
 * placeholder, and the tests compare them with the field's own text. Without focus, typing must
 * change nothing.
 */
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "ui_fixture.h"

namespace fh::test {
namespace {

class InputFieldTyping : public UiTest {
protected:
  InputField* field = nullptr;
  Text* shown = nullptr;
  Text* hint = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    // Both child texts are no raycast targets, so a tap at (0, 200) lands on the field itself.
    auto* o = make(R"({"name": "input_name", "rect": {"size": [400, 80], "position": [0, 200]},
      "components": [{"type": "Image"}, {"type": "InputField", "placeholder": "请输入名字", "characterLimit": 6}],
      "children": [
        {"name": "Text", "rect": {"anchor": "stretch", "size": [0, 0]}, "components": [{"type": "Text", "raycastTarget": false}]},
        {"name": "Placeholder", "rect": {"anchor": "stretch", "size": [0, 0]}, "components": [{"type": "Text", "raycastTarget": false}]}
      ]})", canvas);
    field = o->getComponent<InputField>();
    shown = o->findChild("Text")->getComponent<Text>();
    hint = o->findChild("Placeholder")->getComponent<Text>();
    world->step();
  }
  void type(const std::string& s) {
    input().type(s);
    world->step();
  }
  void key(const char* k) {
    input().key(k);
    world->step(2);
  }
};

TEST_F(InputFieldTyping, TypingNeedsFocusAndShowsInTheText) {
  type("ab");
  EXPECT_EQ(field->text, "");
  EXPECT_TRUE(hint->enabled());
  EXPECT_EQ(hint->text, "请输入名字");
  tap({0, 200});
  ASSERT_TRUE(field->focused());
  type("ab");
  type("英雄");
  EXPECT_EQ(field->text, "ab英雄");
  EXPECT_EQ(shown->text, "ab英雄");
  EXPECT_FALSE(hint->enabled());
}

TEST_F(InputFieldTyping, BackspaceRemovesOneCharacterChineseIncluded) {
  tap({0, 200});
  type("a英");
  key("Backspace");
  EXPECT_EQ(field->text, "a");
  key("Backspace");
  key("Backspace");  // nothing left: no harm
  EXPECT_EQ(field->text, "");
  EXPECT_TRUE(hint->enabled());
}

TEST_F(InputFieldTyping, TheCharacterLimitCountsCodePoints) {
  tap({0, 200});
  // Seven characters against a limit of 6: the last is dropped. The six kept take 18 bytes in
  // UTF-8, so a limit in bytes would cut far earlier.
  type("四英雄之战斗吧");
  EXPECT_EQ(field->text, "四英雄之战斗");
}

TEST_F(InputFieldTyping, CompositionIsShownUntilCommitted) {
  tap({0, 200});
  InputEvent comp{InputEvent::Type::Composition};
  comp.key = "ni";
  input().push(comp);
  world->step();
  EXPECT_EQ(field->composition(), "ni");
  EXPECT_EQ(field->text, "");
  EXPECT_EQ(shown->shownText(), "ni");
  key("Backspace");  // belongs to the input method while composing
  // An empty composition ends it; the committed text is queued before the same step.
  comp.key = "";
  input().push(comp);
  type("你");
  EXPECT_EQ(field->text, "你");
  EXPECT_EQ(shown->shownText(), "你");
}

TEST_F(InputFieldTyping, APressElsewhereOrReturnEndsEditing) {
  std::string ended;
  field->addEndEditListener([&](const std::string& t) { ended = t; });
  tap({0, 200});
  type("x");
  tap({0, -500});
  EXPECT_FALSE(field->focused());
  EXPECT_EQ(ended, "x");
  // Focus is gone, so this must not reach the field.
  type("y");
  EXPECT_EQ(field->text, "x");
  tap({0, 200});
  key("Return");
  EXPECT_FALSE(field->focused());
}

}  // namespace
}  // namespace fh::test
