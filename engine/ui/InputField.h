#pragma once
// A one-line text input. A press on it focuses it (SDL text input starts, the input method's
// candidate box is placed under it); a press elsewhere or Return ends editing. Typed text arrives
// through the input service (SDL text events, or ScriptedInput::type in tests); the text an input
// method is composing shows after the text, underlined; Backspace removes the last character; a
// caret blinks while focused. The child texts "Text" and "Placeholder" show the value and the
// hint unless other texts are set.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/ui/Selectable.h"

namespace fh {

class Text;

class InputField : public Component, public PointerReceiver {
  FH_COMPONENT(InputField, Component)
public:
  std::string text;
  std::string placeholder;
  int characterLimit = 0;  // code points; 0: no limit
  bool interactable = true;
  Ref<Text> textComponent;
  Ref<Text> placeholderComponent;
  Color caretColor{0.15f, 0.15f, 0.2f, 1};
  Color compositionColor{0.35f, 0.45f, 0.9f, 1};

  void setText(const std::string& t);
  const std::string& getText() const { return text; }
  bool focused() const { return focused_; }
  void focus();
  void unfocus();
  const std::string& composition() const { return composition_; }
  bool caretVisible() const { return focused_ && caretOn_; }

  // Called with the new text after every change, and with the text when editing ends.
  int addValueChangedListener(std::function<void(const std::string&)> fn);
  int addEndEditListener(std::function<void(const std::string&)> fn);
  void removeListener(int id);

  void onPointerDown(Vec2) override {}
  void onPointerUp(Vec2, bool over) override;
  void onPressElsewhere() override { unfocus(); }

  void start() override;
  void update() override;
  void onDisabled() override { unfocus(); }
  static void reflect(Reflect<InputField>& r);

  // The focused field (one at a time), none when none.
  static InputField* focusedField();

private:
  bool focused_ = false;
  bool caretOn_ = true;
  float blink_ = 0;
  std::string composition_;
  std::string shown_;
  struct Listener {
    int id;
    bool endEdit;
    std::function<void(const std::string&)> fn;
  };
  std::vector<Listener> listeners_;
  int nextId_ = 1;
  void refresh();
  void changed();
  void findTexts();
};

}  // namespace fh
