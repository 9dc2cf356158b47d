/*
 * Turns events from the devices or from a script into input state that stays fixed for a frame.
 * handleSdlEvent translates SDL events into the device queue, and step, run in the engine's input
 * phase, clears the one-frame flags and applies first the events left over from the last frame,
 * then those of the current source. When a button or key would change twice in one frame, apply
 * refuses and the rest waits, so that even a very short press is seen. The static accessors only
 * read the result.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace fh {

// ---------------------------------------------------------------------------------------------
// Sources

void DeviceInput::drain(std::vector<InputEvent>& out) {
  for (auto& e : queue_) out.push_back(std::move(e));
  queue_.clear();
}

void ScriptedInput::drain(std::vector<InputEvent>& out) {
  for (auto& e : queue_) out.push_back(std::move(e));
  queue_.clear();
}

void ScriptedInput::press(float x, float y) {
  // Remembered so that release, which takes no position, lets go where the pointer last was.
  last_ = {x, y};
  push({InputEvent::Type::MouseDown, last_, 0});
}

void ScriptedInput::move(float x, float y) {
  last_ = {x, y};
  push({InputEvent::Type::MouseMove, last_});
}

void ScriptedInput::release() { push({InputEvent::Type::MouseUp, last_, 0}); }

void ScriptedInput::key(std::string_view name) {
  keyDown(name);
  keyUp(name);  // a second change of the same key waits for the next frame
}

void ScriptedInput::keyDown(std::string_view name) {
  InputEvent e{InputEvent::Type::KeyDown};
  e.key = name;
  push(std::move(e));
}

void ScriptedInput::keyUp(std::string_view name) {
  InputEvent e{InputEvent::Type::KeyUp};
  e.key = name;
  push(std::move(e));
}

void ScriptedInput::touchDown(long long finger, float x, float y) {
  InputEvent e{InputEvent::Type::TouchDown, {x, y}};
  e.finger = finger;
  push(std::move(e));
}

void ScriptedInput::touchMove(long long finger, float x, float y) {
  InputEvent e{InputEvent::Type::TouchMove, {x, y}};
  e.finger = finger;
  push(std::move(e));
}

void ScriptedInput::touchUp(long long finger) {
  InputEvent e{InputEvent::Type::TouchUp};
  e.finger = finger;
  // NaN stands for an unknown position; apply tests for it and falls back to the one stored for
  // the finger.
  e.position = {NAN, NAN};  // where the finger last was
  push(std::move(e));
}

void ScriptedInput::stick(Vec2 value) {
  InputEvent e{InputEvent::Type::StickMove};
  e.value = value;
  push(std::move(e));
}

void ScriptedInput::button(std::string_view name, bool down) {
  InputEvent e{down ? InputEvent::Type::ButtonDown : InputEvent::Type::ButtonUp};
  e.key = name;
  push(std::move(e));
}

void ScriptedInput::type(std::string_view utf8) {
  InputEvent e{InputEvent::Type::Text};
  e.key = utf8;
  push(std::move(e));
}

// ---------------------------------------------------------------------------------------------
// Service

Input::Input(Engine& engine) : engine_(engine), device_(std::make_shared<DeviceInput>()), source_(device_) {
  engine_.addSystem(FramePhase::Input, this);
}

Input::~Input() {
  engine_.removeSystem(this);
  // Opened controllers belong to this object; those unplugged earlier were closed and taken off
  // the map by handleSdlEvent.
  for (auto& [id, c] : controllers_)
    if (c) SDL_GameControllerClose(c);
}

Input& Input::instance() { return Engine::current().service<Input>(); }
// Never null, which is why the accessors below use the result without a test.
Input* Input::find() { return &instance(); }

// A null source switches back to the devices. Events still waiting came from the old source and
// are dropped, so that they do not mix with the new one's.
void Input::setSource(std::shared_ptr<InputSource> source) {
  source_ = source ? std::move(source) : device_;
  pending_.clear();
}

// The first call creates the script and makes it the source, which shuts out the device events in
// handleSdlEvent. Later calls return the same object with its queue intact, unless another source
// was set in between.
ScriptedInput& Input::scripted() {
  if (!scripted_) scripted_ = std::make_shared<ScriptedInput>();
  if (source_ != scripted_) setSource(scripted_);
  return *scripted_;
}

void Input::setScreenSize(int width, int height) {
  // A size that is not positive is ignored and the last one kept, since finger positions are
  // scaled by it.
  if (width > 0 && height > 0) screen_ = {static_cast<float>(width), static_cast<float>(height)};
}

// Names are stored and looked up in lower case, so "Space" and "space" are the same key. The cast
// to unsigned char is needed because tolower is undefined for negative values.
std::string Input::fold(std::string_view name) {
  std::string s(name);
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Clears only what lasts one frame. Held buttons and keys, the pointer, the stick and the
// composition text carry over until an event changes them.
void Input::beginFrame() {
  for (int i = 0; i < 3; ++i) down_[i] = up_[i] = changed_[i] = false;
  keysDown_.clear();
  keysUp_.clear();
  keysChanged_.clear();
  buttonsDown_.clear();
  buttonsChanged_.clear();
  text_.clear();
}

void Input::step(Engine&, float) {
  beginFrame();
  scratch_.clear();
  // The leftovers go in ahead of the newly drained events, which keeps the order in which they
  // arrived.
  std::swap(scratch_, pending_);
  source_->drain(scratch_);
  for (size_t i = 0; i < scratch_.size(); ++i) {
    if (!apply(scratch_[i])) {
      // A second change of the same thing: it and everything after it wait for the next frame.
      pending_.assign(std::make_move_iterator(scratch_.begin() + static_cast<long>(i)),
                      std::make_move_iterator(scratch_.end()));
      break;
    }
  }
  scratch_.clear();
}

// Returns false only when the event must wait for the next frame; ignored events return true as
// well, or they would block the queue. With "a" going down and up in one drain, this frame shows
// the key down and held, the up is refused, and the next frame shows it released.
bool Input::apply(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::MouseDown: {
      int b = e.button;
      if (b < 0 || b > 2) return true;
      if (b == 0 && primaryIsTouch_) return true;  // a finger holds the pointer
      // Tested before changed_, so that a repeated press is dropped instead of being held back and
      // stopping the events behind it.
      if (held_[b]) return true;
      if (changed_[b]) return false;
      // Only the left button moves the pointer; the others leave position_ as it was.
      if (b == 0) position_ = e.position;
      held_[b] = down_[b] = changed_[b] = true;
      return true;
    }
    case T::MouseUp: {
      int b = e.button;
      if (b < 0 || b > 2) return true;
      if (b == 0 && primaryIsTouch_) return true;
      if (!held_[b]) return true;
      if (changed_[b]) return false;
      if (b == 0) position_ = e.position;
      held_[b] = false;
      up_[b] = changed_[b] = true;
      return true;
    }
    case T::MouseMove:
      // While a finger is the pointer, mouse movement must not pull it away.
      if (!primaryIsTouch_) position_ = e.position;
      return true;
    case T::TouchDown: {
      for (auto& t : touches_)
        if (t.first == e.finger) return true;
      // The first finger takes the role of the left button and sets the pointer. Later fingers are
      // at most recorded in touches_ and never press button 0.
      if (touches_.empty()) {
        if (held_[0] && !primaryIsTouch_) return true;  // the mouse holds the pointer
        if (changed_[0]) return false;
        primaryFinger_ = e.finger;
        primaryIsTouch_ = true;
        position_ = e.position;
        held_[0] = down_[0] = changed_[0] = true;
      } else if (!multiTouch_) {
        // An unrecorded finger is not found by TouchMove and TouchUp, so its later events have no
        // effect either.
        return true;  // only the first finger counts
      }
      touches_.emplace_back(e.finger, e.position);
      return true;
    }
    case T::TouchMove:
      for (auto& t : touches_) {
        if (t.first != e.finger) continue;
        t.second = e.position;
        // Other fingers update only their own entry.
        if (e.finger == primaryFinger_) position_ = e.position;
      }
      return true;
    case T::TouchUp: {
      auto it = std::find_if(touches_.begin(), touches_.end(), [&](auto& t) { return t.first == e.finger; });
      if (it == touches_.end()) return true;
      Vec2 at = std::isfinite(e.position.x) ? e.position : it->second;
      // No other finger takes over when the primary one lifts: with two down, lifting the first
      // releases button 0, and it is pressed again only by a touch that begins after both are
      // gone.
      if (e.finger == primaryFinger_) {
        if (changed_[0]) return false;
        position_ = at;
        held_[0] = false;
        up_[0] = changed_[0] = true;
        primaryFinger_ = -1;
      }
      // Erased only after the check above, so that a refused TouchUp still finds its finger in the
      // next frame.
      touches_.erase(it);
      // The pointer is a finger's until every finger has lifted.
      if (touches_.empty()) primaryIsTouch_ = false;
      return true;
    }
    case T::KeyDown: {
      std::string k = fold(e.key);
      if (k.empty() || keysHeld_.count(k)) return true;
      if (keysChanged_.count(k)) return false;
      keysHeld_.insert(k);
      keysDown_.insert(k);
      keysChanged_.insert(k);
      return true;
    }
    case T::KeyUp: {
      std::string k = fold(e.key);
      if (!keysHeld_.count(k)) return true;
      // The key went down in this same frame, so its release has to wait.
      if (keysChanged_.count(k)) return false;
      keysHeld_.erase(k);
      keysUp_.insert(k);
      keysChanged_.insert(std::move(k));
      return true;
    }
    case T::Text:
      // Pieces of text arriving in one frame are joined, whereas the composition below replaces
      // the one before.
      text_ += e.key;
      return true;
    case T::Composition:
      composition_ = e.key;
      return true;
    case T::StickMove:
      // The stick has no one-frame flags, so several moves in a frame are not held back and the
      // last one wins.
      stick_ = e.value;
      return true;
    case T::ButtonDown: {
      std::string k = fold(e.key);
      if (k.empty() || buttonsHeld_.count(k)) return true;
      if (buttonsChanged_.count(k)) return false;
      buttonsHeld_.insert(k);
      buttonsDown_.insert(k);
      buttonsChanged_.insert(std::move(k));
      return true;
    }
    case T::ButtonUp: {
      std::string k = fold(e.key);
      if (!buttonsHeld_.count(k)) return true;
      if (buttonsChanged_.count(k)) return false;
      buttonsHeld_.erase(k);
      // Controller buttons keep no one-frame release state; only the held state ends here.
      buttonsChanged_.insert(std::move(k));
      return true;
    }
    // Is never held back, even for something that already changed this frame, so a mouse button
    // pressed just before can read as both down and up.
    case T::ReleaseAll:
      for (int b = 0; b < 3; ++b)
        if (held_[b]) {
          held_[b] = false;
          up_[b] = changed_[b] = true;
        }
      primaryFinger_ = -1;
      primaryIsTouch_ = false;
      touches_.clear();
      for (auto& k : keysHeld_) keysUp_.insert(k);
      keysHeld_.clear();
      buttonsHeld_.clear();
      stick_ = rawStick_ = {};
      composition_.clear();
      return true;
  }
  return true;
}

namespace {
// Rescales the rest of the range so that movement begins at zero at the edge of the zone: with dz
// 0.2, length 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5. Lengths beyond 1, as in the corners, are capped
// at 1. A centred stick returns early and so avoids dividing by zero.
Vec2 deadZone(Vec2 v, float dz) {
  float len = v.length();
  if (len <= dz) return {};
  float scaled = std::min((len - dz) / (1 - dz), 1.0f);
  return v * (scaled / len);
}
// The lowest value, -32768, would come out slightly below -1, hence the clamp.
float axisValue(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }
}  // namespace

void Input::handleSdlEvent(const SDL_Event& ev) {
  using T = InputEvent::Type;
  // Controllers are tracked whatever the source, so that they work again after a script.
  if (ev.type == SDL_CONTROLLERDEVICEADDED) {
    // For an added device, which is a device index, but for a removed one it is the instance id.
    // The map is therefore keyed by instance id, so that the removal below finds its entry.
    if (SDL_IsGameController(ev.cdevice.which)) {
      if (SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which))
        controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
    }
    return;
  }
  if (ev.type == SDL_CONTROLLERDEVICEREMOVED) {
    auto it = controllers_.find(ev.cdevice.which);
    if (it != controllers_.end()) {
      if (it->second) SDL_GameControllerClose(it->second);
      controllers_.erase(it);
    }
    // A stick pushed at the moment of unplugging sends no further axis events, so a centred
    // position is queued in their place.
    if (source_ == device_) {
      rawStick_ = {};
      InputEvent e{T::StickMove};
      device_->push(e);
    }
    return;
  }
  if (source_ != device_) return;  // a script drives the game

  // Buttons are numbered 0 left, 1 right, 2 middle, which differs from SDL's order; -1 marks those
  // not handled.
  auto mouseButton = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) return;  // the finger itself is reported
      int b = mouseButton(ev.button.button);
      if (b < 0) return;
      device_->push({ev.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp,
                     {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)}, b});
      return;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
      device_->push({T::MouseMove, {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)}});
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse itself is reported
      // SDL gives finger positions as fractions of the window, so 0.5 on a screen 800 wide becomes
      // 400.
      InputEvent e{ev.type == SDL_FINGERDOWN ? T::TouchDown : ev.type == SDL_FINGERUP ? T::TouchUp : T::TouchMove,
                   {ev.tfinger.x * screen_.x, ev.tfinger.y * screen_.y}};
      e.finger = static_cast<long long>(ev.tfinger.fingerId);
      device_->push(std::move(e));
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (ev.type == SDL_KEYDOWN && ev.key.repeat) return;
      const char* name = SDL_GetKeyName(ev.key.keysym.sym);
      // SDL returns an empty name for keys it has none for.
      if (!name || !*name) return;
      InputEvent e{ev.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp};
      e.key = name;
      device_->push(std::move(e));
      return;
    }
    case SDL_TEXTINPUT: {
      InputEvent e{T::Text};
      e.key = ev.text.text;
      device_->push(std::move(e));
      return;
    }
    case SDL_TEXTEDITING: {
      InputEvent e{T::Composition};
      e.key = ev.edit.text;
      device_->push(std::move(e));
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // Each event carries one axis, but the dead zone needs both, so the raw values are kept
      // between events.
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) rawStick_.x = axisValue(ev.caxis.value);
      else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) rawStick_.y = -axisValue(ev.caxis.value);  // SDL: down is +
      else return;
      InputEvent e{T::StickMove};
      e.value = deadZone(rawStick_, kStickDeadZone);
      device_->push(std::move(e));
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(ev.cbutton.button));
      if (!name) return;
      InputEvent e{ev.type == SDL_CONTROLLERBUTTONDOWN ? T::ButtonDown : T::ButtonUp};
      e.key = name;
      device_->push(std::move(e));
      return;
    }
    case SDL_WINDOWEVENT:
      // Key releases made while another window has the focus do not arrive here, so everything
      // held is let go now.
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) device_->push({T::ReleaseAll});
      else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) setScreenSize(ev.window.data1, ev.window.data2);
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// Static accessors

bool Input::getMouseButtonDown(int b) { return b >= 0 && b < 3 && find()->down_[b]; }
// The range test comes first, so an unknown button reads as false instead of reaching outside the
// array.
bool Input::getMouseButtonUp(int b) { return b >= 0 && b < 3 && find()->up_[b]; }
bool Input::getMouseButton(int b) { return b >= 0 && b < 3 && find()->held_[b]; }
Vec2 Input::mousePosition() { return find()->position_; }
// The stored position counts y from the top: y 100 on a screen 600 high becomes 500.
Vec2 Input::mousePositionBottomLeft() {
  Input* in = find();
  return {in->position_.x, in->screen_.y - in->position_.y};
}
int Input::touchCount() { return static_cast<int>(find()->touches_.size()); }
bool Input::getKeyDown(std::string_view name) { return find()->keysDown_.count(fold(name)) > 0; }
bool Input::getKeyUp(std::string_view name) { return find()->keysUp_.count(fold(name)) > 0; }
bool Input::getKey(std::string_view name) { return find()->keysHeld_.count(fold(name)) > 0; }
bool Input::anyKeyDown() { return !find()->keysDown_.empty(); }
const std::string& Input::inputString() { return find()->text_; }
const std::string& Input::compositionString() { return find()->composition_; }
Vec2 Input::leftStick() { return find()->stick_; }

bool Input::rumble(float low, float high, uint32_t ms) {
  // Strengths are clamped to 0..1 before scaling, so that the conversion cannot overflow 16 bits:
  // 0.5 gives 32767, and 2 gives 65535 just as 1 does.
  auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
  bool any = false;
  for (auto& [id, c] : find()->controllers_)
    if (c && SDL_GameControllerRumble(c, motor(low), motor(high), ms) == 0) any = true;
  // True when at least one controller accepted the request; false when there is none.
  return any;
}

int Input::gamepadCount() { return static_cast<int>(find()->controllers_.size()); }
bool Input::getButtonDown(std::string_view name) { return find()->buttonsDown_.count(fold(name)) > 0; }
bool Input::getButton(std::string_view name) { return find()->buttonsHeld_.count(fold(name)) > 0; }
// Takes effect at the next touch; fingers already recorded stay until they lift.
void Input::setMultiTouchEnabled(bool enabled) { find()->multiTouch_ = enabled; }
bool Input::multiTouchEnabled() { return find()->multiTouch_; }

}  // namespace fh
