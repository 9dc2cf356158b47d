/*
 * Steps through a parsed script from an engine frame listener, turning commands into queued
 * scripted input, holds and checks. After a frame, afterFrame tests whether the current hold is
 * over, then calls run for command after command until one asks for a hold, fails, or the list
 * ends. run returns a Step that says whether the command is finished and how long to wait; an
 * empty result means the script has failed. pc_ and phase_ carry the position between frames, so a
 * drag or a timed expect is spread over many calls. Failures go through fail, which records the
 * message, sets the exit code and quits the engine.
 */
#include "app/script/ScriptRunner.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/script/ProgramState.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiQuery.h"

namespace fh::app {

namespace {

// Game time is a sum of float frame times: allow for its rounding when a wait ends.
constexpr double kTimeSlack = 1e-6;

// Only for subjects on an object: a state subject has an empty path and would start with a stray
// dot, so the callers build that one themselves.
std::string subjectOf(const ScriptCommand& c) { return c.path + "." + c.component + "." + c.field; }

// Takes the sign of a three-way comparison, as std::string::compare gives it: "apple" against
// "pear" is negative, so Lt, Le and Ne hold.
bool holds(int cmp, CompareOp op) {
  switch (op) {
    case CompareOp::Eq: return cmp == 0;
    case CompareOp::Ne: return cmp != 0;
    case CompareOp::Lt: return cmp < 0;
    case CompareOp::Le: return cmp <= 0;
    case CompareOp::Gt: return cmp > 0;
    case CompareOp::Ge: return cmp >= 0;
  }
  return false;
}

// Applies the operators directly instead of going through a sign, so a float NaN keeps its usual
// meaning: Ne holds and the other five do not.
template <class T>
bool compareAs(const T& a, const T& b, CompareOp op) {
  switch (op) {
    case CompareOp::Eq: return a == b;
    case CompareOp::Ne: return a != b;
    case CompareOp::Lt: return a < b;
    case CompareOp::Le: return a <= b;
    case CompareOp::Gt: return a > b;
    case CompareOp::Ge: return a >= b;
  }
  return false;
}

// None when the field's kind does not match the literal's.
std::optional<bool> compareValue(const Value& actual, CompareOp op, const ScriptLiteral& want) {
  switch (want.kind) {
    case ScriptLiteral::Kind::Number:
      if (!actual.isNumber()) return std::nullopt;
      // Two integers skip the float path, which cannot tell large neighbours apart: 16777217 and
      // 16777216 are the same number as 32-bit floats.
      if (actual.isInt() && want.isInt) return compareAs(actual.asInt(), want.integer, op);
      return compareAs(actual.asFloat(), want.number, op);  // 32-bit, as the game computes
    case ScriptLiteral::Kind::Bool:
      if (!actual.isBool()) return std::nullopt;
      return compareAs(actual.asBool(), want.boolean, op);
    case ScriptLiteral::Kind::Text:
      if (!actual.isString()) return std::nullopt;
      return holds(actual.asString().compare(want.text), op);
  }
  return std::nullopt;
}

// Goes through formatValue so that texts in failure messages are quoted and escaped as in a
// script.
std::string quoteText(const std::string& s) { return formatValue(Value(s)); }

// Positions of an object, local or world, and its local scale (shown at 1, hidden at 0), one axis each.
Value transformField(const Transform& t, const std::string& field) {
  // A field name that matches none of the names below ends in an empty Value, which readSubject
  // turns into a failure that lists the valid names.
  const Vec3 local = t.localPosition(), world = t.position();
  if (field == "localX") return local.x;
  if (field == "localY") return local.y;
  if (field == "localZ") return local.z;
  if (field == "x") return world.x;
  if (field == "y") return world.y;
  if (field == "z") return world.z;
  if (field == "scaleX") return t.localScale().x;
  if (field == "scaleY") return t.localScale().y;
  return {};
}

}  // namespace

// Fills the empty members of env_, so the rest of the class calls them without testing them first.
// The tests must look at env_, since the parameter has been moved from.
ScriptRunner::ScriptRunner(Script script, Env env) : script_(std::move(script)), env_(std::move(env)) {
  if (!env_.canvasToScreen) env_.canvasToScreen = [](Vec2 p) { return ui::canvasToScreen(p); };
  if (!env_.screenCentreOf) env_.screenCentreOf = [](const GameObject& o) { return ui::screenCentreOf(o); };
  if (!env_.textOf) env_.textOf = [](const GameObject& o) { return ui::textOf(o); };
  if (!env_.rendering)
    env_.rendering = [](Engine& e) {
      // findService may give null, which here means that nothing is drawn. The default screenshot
      // function uses service instead, so it must be called only after rendering has returned
      // true, as run and fail both do.
      auto* r = e.findService<Renderer>();
      return r && r->ready();
    };
  if (!env_.screenshot) env_.screenshot = [](Engine& e, const std::string& f) { return e.service<Renderer>().requestScreenshot(f); };
  if (!env_.stateOf) env_.stateOf = [](const std::string& state, const std::string& field) { return readProgramState(state, field); };
  if (!env_.report)
    env_.report = [](const std::string& line) {
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
    };
}

// The listener's lambda holds a shared_ptr, and that is what keeps the runner alive. input_ is set
// only here; a runner that is merely constructed stays Idle, and afterFrame returns before it
// could use the null pointer.
std::shared_ptr<ScriptRunner> ScriptRunner::start(Engine& engine, Script script, Env env) {
  auto runner = std::make_shared<ScriptRunner>(std::move(script), std::move(env));
  runner->input_ = &engine.service<Input>().scripted();
  runner->state_ = State::Running;
  runner->resumeFrame_ = engine.frameCount() + 1;
  engine.addFrameListener([runner](Engine& e) { runner->afterFrame(e); }, "script runner");
  return runner;
}

void ScriptRunner::afterFrame(Engine& engine) {
  if (state_ != State::Running) return;
  if (engine.frameCount() < resumeFrame_) return;
  // A negative resumeTime_ means no time hold. With a resume time of 2.0, an engine time of
  // 1.9999995 is let through, because the slack lifts it past 2.0; without it, rounding could cost
  // an extra frame.
  if (resumeTime_ >= 0 && engine.time() + kTimeSlack < resumeTime_) return;
  resumeTime_ = -1;
  // Commands without a hold run one after another in the same call: a log, an expect and a tap in
  // a row are all handled after one frame, and the tap then ends the call.
  while (pc_ < script_.commands.size()) {
    const ScriptCommand& c = script_.commands[pc_];
    lastLine_ = c.line;
    std::optional<Step> step;
    try {
      step = run(engine, c);
    } catch (const std::exception& ex) {
      // step stays empty after an exception, so the test below leaves the loop just as it does
      // when run itself has failed.
      fail(engine, c, std::string("expected the command to run, got an error: ") + ex.what());
    }
    if (!step) return;  // failed
    // A finished command hands over to the next with phase_ back at 0; an unfinished one is called
    // again with the next phase. This comes before the holds because both of them return.
    if (step->done) {
      ++pc_;
      phase_ = 0;
    } else {
      ++phase_;
    }
    if (step->holdFrames > 0) {
      // Three frames asked for after frame 10 resume the script after frame 13. A hold of 0 frames
      // and 0 seconds does not return, and the next command runs at once.
      resumeFrame_ = engine.frameCount() + step->holdFrames;
      return;
    }
    if (step->holdSeconds > 0) {
      resumeTime_ = engine.time() + step->holdSeconds;
      return;
    }
  }
  // Reached only once the last command's hold is over, so the input of a final tap still gets its
  // frames before the engine quits. A script with no commands passes on the first call that gets
  // this far.
  state_ = State::Passed;
  engine.quit();
}

// Carries out one phase of a command. Each path that returns none has called fail first, so
// afterFrame can stop without reporting anything.
std::optional<ScriptRunner::Step> ScriptRunner::run(Engine& engine, const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  Step next;  // done, no hold: the next command runs at once
  Step oneFrame{true, 1, 0};
  switch (c.kind) {
    case K::WaitFrames: return Step{true, c.frames, 0};
    case K::WaitSeconds: return Step{true, 0, c.seconds};
    case K::Press:
    case K::Move:
    case K::Tap: {
      auto p = toScreen(engine, c, c.a);
      if (!p) return std::nullopt;
      if (c.kind == K::Press) input_->press(p->x, p->y);
      else if (c.kind == K::Move) input_->move(p->x, p->y);
      else {
        input_->tap(p->x, p->y);  // down in one frame, up in the next
        // One frame for down and one for up: a tap queued after frame 10 lets the script go on
        // after frame 12, when both have been seen.
        return Step{true, 2, 0};
      }
      return oneFrame;
    }
    case K::Release: input_->release(); return oneFrame;
    case K::Drag: {
      // Phase 0 presses at a, and each later phase moves to a + (b - a) * phase / frames. From x 0
      // to 100 over 4 frames that is a press at 0, then moves to 25, 50, 75 and 100, five frames
      // in all. With 0 frames the drag ends at the press and the division is never reached. No
      // release is queued, so the script needs its own.
      Vec2 at = c.a;
      if (phase_ > 0) {
        float t = static_cast<float>(phase_) / static_cast<float>(c.frames);
        at = {c.a.x + (c.b.x - c.a.x) * t, c.a.y + (c.b.y - c.a.y) * t};
      }
      auto p = toScreen(engine, c, at);
      if (!p) return std::nullopt;
      if (phase_ == 0) input_->press(p->x, p->y);
      else input_->move(p->x, p->y);
      // The end is an equality test, so frames must not be negative.
      return Step{phase_ == c.frames, 1, 0};
    }
    case K::Key: input_->key(c.name); return oneFrame;
    case K::Type: input_->type(c.text); return oneFrame;
    case K::Click: {
      GameObject* obj = engine.scene().root().findChild(c.path);
      if (!obj) {
        fail(engine, c, "expected " + c.path + " to click on, got no such object");
        return std::nullopt;
      }
      if (!obj->activeInHierarchy()) {
        fail(engine, c, "expected " + c.path + " active to click on, got inactive");
        return std::nullopt;
      }
      // This is already a screen position, so it does not go through toScreen as the points
      // written in a script do.
      auto p = env_.screenCentreOf(*obj);
      if (!p) {
        fail(engine, c, "expected " + c.path + " to be a UI object to click on, got no UI rectangle");
        return std::nullopt;
      }
      // At the object's centre: whatever is drawn over it there takes the click.
      input_->tap(p->x, p->y);
      return Step{true, 2, 0};
    }
    case K::Screenshot: {
      std::filesystem::path file = resolve(c.name);
      // Only a warning, so a script with screenshots can also pass in a run that draws nothing.
      if (!env_.rendering(engine)) {
        log().warn("{}:{}: screenshot {} skipped: nothing is drawn in this run", script_.fileName, c.line, file.string());
        return next;
      }
      std::error_code ec;
      // An error here is not reported by itself; the result of the screenshot call decides whether
      // the command fails.
      if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
      if (!env_.screenshot(engine, file.string())) {
        fail(engine, c, "expected a screenshot in " + file.string() + ", got none written (see the log)");
        return std::nullopt;
      }
      return next;
    }
    case K::Log: log().info("{}:{}: {}", script_.fileName, c.line, c.text); return next;
    case K::ExpectExists:
    case K::ExpectMissing:
    case K::ExpectActive:
    case K::ExpectInactive:
    case K::ExpectTextEquals:
    case K::ExpectTextContains:
    case K::ExpectField:
    case K::ExpectState: {
      // A null object is not yet a failure: ExpectMissing wants exactly that, and the other kinds
      // word their own message for it.
      GameObject* obj = c.kind == K::ExpectState ? nullptr : engine.scene().root().findChild(c.path);
      // A print returns before the untilSeconds test below, so a value that cannot be read fails
      // at once.
      if (c.print) {
        std::string why;
        auto v = readSubject(c, obj, why);
        if (!v) {
          fail(engine, c, "expected a value to print, " + why);
          return std::nullopt;
        }
        const std::string subject = c.kind == K::ExpectState ? c.component + "." + c.field : subjectOf(c);
        log().info("{}:{}: {} = {}", script_.fileName, c.line, subject, formatValue(*v));
        return next;
      }
      auto why = checkExpect(c, obj);
      if (!why) return next;
      // The first failed check, in phase 0, sets the deadline, and later phases keep it. With 2
      // seconds given at time 10, the check is repeated after each frame until time 12. The expect
      // is tested before the deadline, so one that comes true on the last frame still passes.
      if (c.untilSeconds > 0) {
        // Checked again after every frame until it holds or the time is up.
        if (phase_ == 0) untilDeadline_ = engine.time() + c.untilSeconds;
        if (engine.time() + kTimeSlack < untilDeadline_) return Step{false, 1, 0};
        why = *why + ", still after " + formatValue(Value(c.untilSeconds)) + " s";
      }
      fail(engine, c, *why);
      return std::nullopt;
    }
  }
  return next;
}

// The failure text of an expect, none when it holds.
std::optional<std::string> ScriptRunner::checkExpect(const ScriptCommand& c, GameObject* obj) {
  using K = ScriptCommand::Kind;
  const std::string none = "got no such object";
  switch (c.kind) {
    case K::ExpectExists:
      if (obj) return std::nullopt;
      return "expected " + c.path + " exists, " + none;
    // An inactive object still counts as present, and the message says which of the two it was.
    case K::ExpectMissing:
      if (!obj) return std::nullopt;
      return "expected " + c.path + " missing, got an object (" + (obj->activeInHierarchy() ? "active" : "inactive") + ")";
    case K::ExpectActive:
    case K::ExpectInactive: {
      bool wantActive = c.kind == K::ExpectActive;
      std::string want = "expected " + c.path + (wantActive ? " active, " : " inactive, ");
      // An object that does not exist fails ExpectInactive too; its absence is not taken as being
      // inactive.
      if (!obj) return want + none;
      if (obj->activeInHierarchy() == wantActive) return std::nullopt;
      return want + (wantActive ? "got inactive" : "got active");
    }
    case K::ExpectTextEquals:
    case K::ExpectTextContains: {
      bool equals = c.kind == K::ExpectTextEquals;
      std::string want = "expected " + c.path + " text " + (equals ? "== " : "contains ") + quoteText(c.text) + ", ";
      if (!obj) return want + none;
      auto text = env_.textOf(*obj);
      if (!text) return want + "got no text on it";
      // "Score: 10" contains "10" but does not equal it; both comparisons are case-sensitive.
      if (equals ? *text == c.text : text->find(c.text) != std::string::npos) return std::nullopt;
      return want + "got " + quoteText(*text);
    }
    case K::ExpectField:
    case K::ExpectState: {
      const std::string subject = c.kind == K::ExpectState ? c.component + "." + c.field : subjectOf(c);
      std::string want = "expected " + subject + " " + std::string(toString(c.op)) + " " + formatLiteral(c.literal) + ", ";
      std::string why;
      auto v = readSubject(c, obj, why);
      if (!v) return want + why;
      // An empty result means that the kinds differ, and it fails like a false one. So a text
      // field compared != 5 fails instead of holding.
      auto ok = compareValue(*v, c.op, c.literal);
      if (ok && *ok) return std::nullopt;
      return want + "got " + formatValue(*v);
    }
    default: return std::nullopt;
  }
}

// An empty Value stands for failure throughout, and each branch that leaves v empty also sets
// `why`. The state branch must come first, because run passes a null object for states.
std::optional<Value> ScriptRunner::readSubject(const ScriptCommand& c, GameObject* obj, std::string& why) {
  Value v;
  if (c.kind == ScriptCommand::Kind::ExpectState) {
    v = env_.stateOf(c.component, c.field);
    if (v.isNone()) why = "got no readable state " + c.component + "." + c.field;
  } else if (!obj) {
    why = "got no such object";
  } else if (c.component == "Transform") {
    // Transform fields are read through transformField under a fixed set of names, not through
    // getComponent and readField like other components.
    v = transformField(obj->transform(), c.field);
    if (v.isNone()) why = "got no Transform field " + c.field + " (localX, localY, localZ, x, y, z, scaleX, scaleY)";
  } else if (Component* comp = obj->getComponent(c.component); !comp) {
    why = "got no " + c.component + " on " + c.path;
  } else {
    v = comp->readField(c.field);
    if (v.isNone()) why = "got no readable field " + c.field + " on " + c.component;
  }
  if (v.isNone()) return std::nullopt;
  return v;
}

// Reports the failure itself, so callers only have to pass the empty result on.
std::optional<Vec2> ScriptRunner::toScreen(Engine& engine, const ScriptCommand& c, Vec2 canvasPoint) {
  auto p = env_.canvasToScreen(canvasPoint);
  if (!p) fail(engine, c, "expected a canvas to place the pointer on, got none");
  return p;
}

std::filesystem::path ScriptRunner::resolve(const std::string& file) const {
  std::filesystem::path p(file);
  return p.is_absolute() ? p : script_.folder / p;
}

// The state turns to Failed here, which makes later afterFrame calls return at once. The rest is
// reporting and ending the run.
void ScriptRunner::fail(Engine& engine, const ScriptCommand& c, const std::string& what) {
  failure_ = script_.fileName + ":" + std::to_string(c.line) + ": " + what;
  state_ = State::Failed;
  env_.report(failure_);
  if (env_.rendering(engine)) {
    std::string stem = std::filesystem::path(script_.fileName).stem().string();
    std::filesystem::path shot = script_.folder / (stem + ".line" + std::to_string(c.line) + ".png");
    if (env_.screenshot(engine, shot.string()))
      env_.report(script_.fileName + ":" + std::to_string(c.line) + ": the frame is in " + shot.string());
  }
  engine.setExitCode(kFailed);
  engine.quit();
}

// After a pass or a failure this only returns the exit code, since fail has already reported.
int ScriptRunner::stopUnfinished(Engine& engine) {
  if (state_ == State::Passed) return engine.exitCode();
  if (state_ == State::Failed) return kFailed;
  // lastLine_ is 0 until a command has been started; then the first command's line is named, or 0
  // for a script without commands.
  int line = lastLine_ ? lastLine_ : (script_.commands.empty() ? 0 : script_.commands.front().line);
  failure_ = script_.fileName + ":" + std::to_string(line) + ": expected the script to run to its end, got the run stopped after frame " +
             std::to_string(engine.frameCount());
  // Makes a second call return kFailed without reporting again.
  state_ = State::Failed;
  env_.report(failure_);
  engine.setExitCode(kFailed);
  return kFailed;
}

std::shared_ptr<ScriptRunner> startScriptFile(Engine& engine, const std::string& path, ScriptRunner::Env env) {
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  // The regular file test is needed as well, because on some platforms opening a directory as a
  // stream succeeds.
  if (!in || !std::filesystem::is_regular_file(path, ec)) {
    // Written straight to stderr and not through env.report, which may still be empty: the
    // defaults are filled in only by the ScriptRunner constructor.
    std::fprintf(stderr, "%s: cannot read the script (%s)\n", path.c_str(),
                 std::filesystem::exists(path, ec) ? "not a readable file" : "no such file");
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  auto script = parseScript(text.str(), path, error);
  if (!script) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return nullptr;
  }
  return ScriptRunner::start(engine, std::move(*script), std::move(env));
}

}  // namespace fh::app
