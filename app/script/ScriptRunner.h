#pragma once
// Plays a parsed script against the running program, as a player would: it runs after every
// frame (an engine frame listener) and queues scripted input for the next frame. Pointer
// commands, keys and clicks hold the script until the frame in which they took effect has run;
// waits hold it for frames or game seconds; expects, logs and screenshots run at once.
//
// Exit codes through the engine: 0 at the end of the script, 3 on a failed expect (or a command
// that cannot be carried out). A script that does not parse never starts (2, startScriptFile).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/script/Script.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace fh {
class ScriptedInput;
}

namespace fh::app {

class ScriptRunner : public std::enable_shared_from_this<ScriptRunner> {
public:
  static constexpr int kParseError = 2;
  static constexpr int kFailed = 3;

  // What the runner asks of the UI and the renderer; each empty member takes the real one
  // (ui::canvasToScreen, ui::screenCentreOf, ui::textOf, the Renderer). Tests replace them.
  struct Env {
    std::function<std::optional<Vec2>(Vec2 canvasPoint)> canvasToScreen;
    std::function<std::optional<Vec2>(const GameObject&)> screenCentreOf;
    std::function<std::optional<std::string>(const GameObject&)> textOf;
    std::function<bool(Engine&)> rendering;  // frames are drawn: screenshots can be taken
    std::function<bool(Engine&, const std::string& file)> screenshot;  // the frame just drawn
    std::function<void(const std::string& line)> report;               // failure lines (stderr)
    // A state of the program that no scene object carries (UserData.guideStep); none when there
    // is no such state.
    std::function<Value(const std::string& state, const std::string& field)> stateOf;
  };

  enum class State { Idle, Running, Passed, Failed };

  explicit ScriptRunner(Script script, Env env = {});

  // Replaces the input device with scripted input and runs the script after every frame from
  // the next one on. The engine keeps the runner alive.
  static std::shared_ptr<ScriptRunner> start(Engine& engine, Script script, Env env = {});

  State state() const { return state_; }
  bool finished() const { return state_ == State::Passed || state_ == State::Failed; }
  const std::string& failure() const { return failure_; }  // "FILE:LINE: expected ..., got ..."
  const Script& script() const { return script_; }

  // For a run that stopped before the script ended (frame limit, window closed): reports it
  // naming the line the script had reached, and returns the exit code (3).
  int stopUnfinished(Engine& engine);

  // The frame listener.
  void afterFrame(Engine& engine);

private:
  struct Step {
    bool done = true;       // the command is over (else it is called again with phase_ + 1)
    int holdFrames = 0;     // frames to let run before the next call
    double holdSeconds = 0; // game seconds to let pass before the next call
  };

  Script script_;
  Env env_;
  State state_ = State::Idle;
  std::string failure_;
  ScriptedInput* input_ = nullptr;
  size_t pc_ = 0;
  int phase_ = 0;
  long resumeFrame_ = 0;
  double resumeTime_ = -1;
  double untilDeadline_ = 0;  // game time at which the running `wait until` gives up
  int lastLine_ = 0;

  std::optional<Step> run(Engine& engine, const ScriptCommand& c);
  std::optional<Vec2> toScreen(Engine& engine, const ScriptCommand& c, Vec2 canvasPoint);
  void fail(Engine& engine, const ScriptCommand& c, const std::string& what);
  std::optional<std::string> checkExpect(const ScriptCommand& c, GameObject* obj);
  // The value of an ExpectField or ExpectState subject; none with the reason in `why`.
  std::optional<Value> readSubject(const ScriptCommand& c, GameObject* obj, std::string& why);
  std::filesystem::path resolve(const std::string& file) const;
};

// Reads the script at `path` and starts it on `engine` (before the first frame). On a file that
// cannot be read or a line that does not parse, writes "FILE:LINE: ..." to stderr and returns
// none: the program then exits with ScriptRunner::kParseError.
std::shared_ptr<ScriptRunner> startScriptFile(Engine& engine, const std::string& path, ScriptRunner::Env env = {});

}  // namespace fh::app
