#pragma once
// Input: the primary pointer (mouse button 0 or the first touch), keys, text typed, a gamepad.
// The Input service takes events from an InputSource at the start of every frame (input phase)
// and holds this frame's state; game code reads it through the static accessors.
// Timing rules: engine/input/README.md.
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace fh {

// One thing that happened on a device. Positions are screen pixels, origin top-left, y down.
struct InputEvent {
  enum class Type {
    MouseDown,      // button
    MouseUp,        // button
    MouseMove,
    TouchDown,      // finger
    TouchUp,        // finger
    TouchMove,      // finger
    KeyDown,        // key (SDL key name)
    KeyUp,          // key
    Text,           // text typed (UTF-8)
    Composition,    // text being composed by an input method (UTF-8; empty ends it)
    StickMove,      // value: left stick, x right, y up, -1..1
    ButtonDown,     // key: gamepad button name
    ButtonUp,       // key
    ReleaseAll,     // focus lost: everything held goes up
  };
  Type type;
  Vec2 position{};
  int button = 0;
  long long finger = 0;
  std::string key;  // key name, button name or text
  Vec2 value{};
};

// Where the events of a frame come from.
class InputSource {
public:
  virtual ~InputSource() = default;
  // Hands over everything that happened since the last call (oldest first).
  virtual void drain(std::vector<InputEvent>& out) = 0;
};

// The real devices, fed with SDL events by the platform layer (Input::handleSdlEvent).
class DeviceInput : public InputSource {
public:
  void push(InputEvent e) { queue_.push_back(std::move(e)); }
  void drain(std::vector<InputEvent>& out) override;

private:
  std::vector<InputEvent> queue_;
};

// Replaces the device for tests and the script runner. Each call queues events that take effect
// in the next frame's input phase. Coordinates are screen pixels, origin top-left.
class ScriptedInput : public InputSource {
public:
  void press(float x, float y);   // primary pointer goes down there
  void move(float x, float y);    // pointer moves (held or not)
  void release();                 // primary pointer goes up where it is
  void tap(float x, float y) { press(x, y); release(); }  // down in one frame, up in the next
  void key(std::string_view name);      // down in the next frame, up in the frame after
  void keyDown(std::string_view name);  // held until keyUp
  void keyUp(std::string_view name);
  void touchDown(long long finger, float x, float y);
  void touchMove(long long finger, float x, float y);
  void touchUp(long long finger);
  void stick(Vec2 value);
  void button(std::string_view name, bool down);
  void type(std::string_view utf8);
  void push(InputEvent e) { queue_.push_back(std::move(e)); }
  void drain(std::vector<InputEvent>& out) override;

private:
  std::vector<InputEvent> queue_;
  Vec2 last_{};
};

class Input : public System {
public:
  explicit Input(Engine& engine);
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The service of the running engine.
  static Input& instance();

  // --- Game code ---------------------------------------------------------------------------
  // Button 0 is the primary pointer (left mouse button or first touch); 1 right, 2 middle.
  static bool getMouseButtonDown(int button);  // went down this frame
  static bool getMouseButtonUp(int button);    // went up this frame
  static bool getMouseButton(int button);      // held at the end of this frame's input
  // Primary pointer position in window pixels, origin top-left, y down (as SDL reports it).
  static Vec2 mousePosition();
  // The same with the origin bottom-left, y up (screenHeight - y).
  static Vec2 mousePositionBottomLeft();
  static int touchCount();
  // Keys by SDL key name ("Q", "Up", "Escape", "Space"...), case-insensitive.
  static bool getKeyDown(std::string_view name);
  static bool getKeyUp(std::string_view name);
  static bool getKey(std::string_view name);
  static bool anyKeyDown();
  // Text typed this frame and the text an input method is composing.
  static const std::string& inputString();
  static const std::string& compositionString();
  // Gamepad: left stick (x right, y up, -1..1, small dead zone) and buttons by SDL name
  // ("a", "b", "x", "y", "start", "back", "dpup", "dpdown", "dpleft", "dpright", ...).
  static Vec2 leftStick();
  static bool getButtonDown(std::string_view name);
  static bool getButton(std::string_view name);
  // Shakes every connected gamepad for `ms` milliseconds; low and high are the strengths (0..1)
  // of its low- and high-frequency motors. False when no gamepad took it (none connected, or
  // none with motors).
  static bool rumble(float low, float high, uint32_t ms);
  // Gamepads connected now.
  static int gamepadCount();
  // With multi-touch off only the first finger counts; later fingers are ignored until it lifts.
  static void setMultiTouchEnabled(bool enabled);
  static bool multiTouchEnabled();

  // --- Engine side ---------------------------------------------------------------------------
  // SDL events from the window's event loop; dropped while another source replaces the device.
  // Mouse events synthesized from touches (and touches from the mouse) are dropped so nothing
  // counts twice. Touch positions are turned into pixels with the screen size.
  void handleSdlEvent(const SDL_Event& e);
  void setScreenSize(int width, int height);
  Vec2 screenSize() const { return screen_; }

  // Replaces the device (none: back to the device).
  void setSource(std::shared_ptr<InputSource> source);
  InputSource& source() { return *source_; }
  DeviceInput& device() { return *device_; }
  // Installs a scripted source (once) and returns it.
  ScriptedInput& scripted();

  void step(Engine& engine, float dt) override;

  static constexpr float kStickDeadZone = 0.15f;

private:
  static Input* find();
  void beginFrame();
  bool apply(const InputEvent& e);  // false when the event must wait for the next frame
  static std::string fold(std::string_view name);
  void pointerDown(Vec2 p);
  void pointerUp(Vec2 p);

  Engine& engine_;
  std::shared_ptr<DeviceInput> device_;
  std::shared_ptr<InputSource> source_;
  std::shared_ptr<ScriptedInput> scripted_;
  std::vector<InputEvent> pending_;  // events carried over to the next frame
  std::vector<InputEvent> scratch_;

  Vec2 screen_{540, 1170};
  bool multiTouch_ = true;

  // Pointer buttons 0..2.
  bool held_[3] = {};
  bool down_[3] = {};
  bool up_[3] = {};
  bool changed_[3] = {};  // state already flipped this frame
  Vec2 position_{};
  long long primaryFinger_ = -1;  // the finger that is button 0, -1 when none
  bool primaryIsTouch_ = false;
  std::vector<std::pair<long long, Vec2>> touches_;  // fingers that count, in order of landing

  std::set<std::string> keysHeld_, keysDown_, keysUp_, keysChanged_;
  std::set<std::string> buttonsHeld_, buttonsDown_, buttonsChanged_;
  std::string text_, composition_;
  Vec2 stick_{};
  Vec2 rawStick_{};  // device stick before the dead zone
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace fh
