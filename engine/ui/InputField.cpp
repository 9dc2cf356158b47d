/*
 * Edits one line of text from the input service's typed and composed strings. Focus is exclusive:
 * a shared reference names the field being edited, and focusing another field ends the first one's
 * editing. While focused, update() applies typed characters, then Backspace, then Return. Text
 * changes made through setText or typing go through changed(), which redraws the child texts
 * before telling listeners.
 */
#include "engine/ui/InputField.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace fh {

FH_REGISTER_COMPONENT(InputField)

namespace {
// Shared by all fields. focus() sets it and unfocus() clears it, but only if it still refers to
// the field losing focus.
Ref<Component> g_focused;

// Guards the SDL text input calls, so focus and editing also work when SDL video was not started.
bool sdlVideo() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

void InputField::reflect(Reflect<InputField>& r) {
  r.field("text", &InputField::text)
      .field("placeholder", &InputField::placeholder)
      .field("characterLimit", &InputField::characterLimit)
      .field("interactable", &InputField::interactable)
      .field("textComponent", &InputField::textComponent)
      .field("placeholderComponent", &InputField::placeholderComponent)
      .field("caretColor", &InputField::caretColor)
      .field("compositionColor", &InputField::compositionColor)
      .readable("focused", [](const InputField& f) { return f.focused_; })
      .readable("composition", [](const InputField& f) { return f.composition_; });
}

InputField* InputField::focusedField() { return dynamic_cast<InputField*>(g_focused.get()); }

// Fills only references that are unset, so texts assigned explicitly win over the children found
// by name.
void InputField::findTexts() {
  if (!textComponent) {
    if (GameObject* o = gameObject().findChild("Text"))
      if (auto* t = o->getComponent<Text>()) textComponent = t->ref<Text>();
  }
  if (!placeholderComponent) {
    if (GameObject* o = gameObject().findChild("Placeholder"))
      if (auto* t = o->getComponent<Text>()) placeholderComponent = t->ref<Text>();
  }
}

void InputField::start() {
  findTexts();
  refresh();
}

void InputField::setText(const std::string& t) {
  std::string v = t;
  // The limit counts code points, not bytes, so the cut happens on the decoded text and cannot
  // split a UTF-8 sequence.
  if (characterLimit > 0) {
    std::u32string u = utf8ToU32(v);
    if (u.size() > static_cast<size_t>(characterLimit)) {
      u.resize(static_cast<size_t>(characterLimit));
      v = u32ToUtf8(u);
    }
  }
  // Setting the same value notifies nobody, which also stops a listener that writes back the same
  // text from looping.
  if (v == text) return;
  text = v;
  changed();
}

void InputField::changed() {
  refresh();
  // Iterates over a copy, since a listener may add or remove listeners while it runs. A removed
  // one can therefore still be called in this round.
  auto list = listeners_;
  for (auto& l : list)
    if (!l.endEdit) {
      try {
        l.fn(text);
      } catch (const std::exception& e) {
        log().error("exception in a change listener of input field '{}': {}", name(), e.what());
      }
    }
}

void InputField::focus() {
  if (focused_ || !interactable) return;
  // The other field ends its editing first, so its end-edit listeners run before this one becomes
  // focused.
  if (InputField* other = focusedField(); other && other != this) other->unfocus();
  focused_ = true;
  g_focused = ref<Component>();
  caretOn_ = true;
  blink_ = 0;
  if (sdlVideo()) {
    // Where the input method's candidate box opens: under the field.
    if (auto* rt = gameObject().getComponent<RectTransform>()) {
      UiRect b = rt->canvasBounds();
      // Canvas y points up and window y down, so the window's top-left corner comes from yMax. The
      // rectangle is computed once per focus and does not follow a field that moves afterwards.
      Vec2 tl = UiSpace::canvasToWindow({b.x, b.yMax()});
      Vec2 br = UiSpace::canvasToWindow({b.xMax(), b.y});
      SDL_Rect r{static_cast<int>(tl.x), static_cast<int>(tl.y), static_cast<int>(br.x - tl.x), static_cast<int>(br.y - tl.y)};
      SDL_SetTextInputRect(&r);
    }
    SDL_StartTextInput();
  }
  refresh();
}

void InputField::unfocus() {
  if (!focused_) return;
  // Cleared before the listeners run, so an unfocus() called from one of them returns at once
  // instead of notifying again.
  focused_ = false;
  composition_.clear();
  if (g_focused.get() == this) g_focused.reset();
  if (sdlVideo() && !focusedField()) SDL_StopTextInput();
  refresh();
  auto list = listeners_;
  for (auto& l : list)
    if (l.endEdit) {
      try {
        l.fn(text);
      } catch (const std::exception& e) {
        log().error("exception in an end-edit listener of input field '{}': {}", name(), e.what());
      }
    }
}

void InputField::onPointerUp(Vec2, bool over) {
  if (over) focus();
}

// Both kinds of listener share one list and one id counter, so an id from either function works
// with removeListener().
int InputField::addValueChangedListener(std::function<void(const std::string&)> fn) {
  listeners_.push_back({nextId_, false, std::move(fn)});
  return nextId_++;
}

int InputField::addEndEditListener(std::function<void(const std::string&)> fn) {
  listeners_.push_back({nextId_, true, std::move(fn)});
  return nextId_++;
}

void InputField::removeListener(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; }),
                   listeners_.end());
}

void InputField::update() {
  if (!focused_) return;
  blink_ += Time::deltaTime();
  if (blink_ >= 0.5f) {
    blink_ = 0;
    caretOn_ = !caretOn_;
  }
  const std::string& typed = Input::inputString();
  const std::string& comp = Input::compositionString();
  // A changed composition needs a redraw even though the text stays the same.
  bool dirty = comp != composition_;
  composition_ = comp;
  if (!typed.empty()) {
    // Builds the result in a copy, so several characters arriving in one frame cause a single
    // change notification.
    std::string t = text;
    for (char32_t ch : utf8ToU32(typed)) {
      if (ch < 0x20 || ch == 0x7F) continue;  // control characters are keys, not text
      // Checked before each character: with a limit of 5 and "abc" present, typing "xyz" gives
      // "abcxy".
      if (characterLimit > 0 && utf8Length(t) >= static_cast<size_t>(characterLimit)) break;
      t += u32ToUtf8(std::u32string(1, ch));
    }
    if (t != text) {
      text = t;
      caretOn_ = true;
      blink_ = 0;
      changed();
      // changed() has already refreshed the texts, composition included.
      dirty = false;
    }
  }
  // Backspace edits the text only when no composition is under way (the input method owns it then).
  if (composition_.empty() && Input::getKeyDown("Backspace") && !text.empty()) {
    utf8PopBack(text);
    caretOn_ = true;
    blink_ = 0;
    changed();
    dirty = false;
  }
  // Comes after typing and Backspace, so edits from the same frame are in the text that end-edit
  // listeners receive.
  if (Input::getKeyDown("Return") || Input::getKeyDown("Enter") || Input::getKeyDown("Keypad Enter")) {
    unfocus();
    return;
  }
  if (dirty) refresh();
}

void InputField::refresh() {
  findTexts();
  std::string shown = text;
  if (focused_ && !composition_.empty()) {
    char buf[16];
    auto c = compositionColor;
    // Channels are truncated to bytes: the default composition colour 0.35, 0.45, 0.9 gives
    // #5972E5.
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", static_cast<int>(c.r * 255), static_cast<int>(c.g * 255),
                  static_cast<int>(c.b * 255));
    shown += std::string("<color=") + buf + ">" + composition_ + "</color>";
  }
  if (Text* t = textComponent.get()) {
    // The typed text is shown as typed: markup-like input must not turn into colour.
    t->richText = !composition_.empty() && focused_;
    t->text = t->richText ? shown : text;
  }
  if (Text* p = placeholderComponent.get()) {
    if (!placeholder.empty()) p->text = placeholder;
    // The hint hides as soon as composing starts, before any character has reached the text.
    p->setEnabled(text.empty() && composition_.empty());
  }
  shown_ = shown;
}

}  // namespace fh
