#pragma once
// Tweens: animated changes of a value over a duration with an ease, run by the TweenManager in
// the tween phase of the frame (after delayed calls, before animators).
//
//   fh::Tween::scale(bg, 1.1f, 0.3f).onComplete([] { ... });
//   fh::Tween::moveLocal(obj, {0, 200, 0}, 1.0f).setEase(fh::Ease::OutCubic).setLoops(-1);
//   fh::Sequence::create().append(fh::Tween::scale(bg, 1.1f, 0.3f))
//                         .append(fh::Tween::scale(bg, 1.0f, 0.1f))
//                         .appendCallback([] { ... });
//
// Timing: a tween takes its start value from its target at its first update (unless from() gave
// one) and advances by the frame time in every tween phase, the one of the frame it was made in
// included. A tween made by a callback during the tween phase starts with the next frame, so a
// chain of completion callbacks loses no time. A tween bound to an object is killed, without
// completing, once that object is destroyed, and never touches it after.
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/Ease.h"

namespace fh {

using TweenValue = std::variant<float, Vec2, Vec3, Color>;

namespace detail {

class SequenceCore;
void reportBadFrom();

// Shared state of a tween or sequence; handles and the manager hold it.
class TweenCore {
public:
  virtual ~TweenCore() = default;

  // Settings
  float duration = 0;
  float delay = 0;
  int loops = 1;  // -1: forever
  Ease ease = kDefaultEase;
  bool autoKill = true;
  bool relative = false;
  std::function<void()> onComplete;
  Ref<GameObject> target;
  bool bound = false;

  // Playback state
  bool killed = false;
  bool playing = true;
  bool completed = false;
  bool started = false;  // start values taken
  double elapsed = 0;    // within the current loop
  double delayLeft = 0;
  int loopsDone = 0;
  SequenceCore* parent = nullptr;

  bool targetGone() const;
  // Top-level advance by dt (delay, loops, completion).
  void advance(double dt);
  // Jumps to the end, completing (fires onComplete).
  void completeNow();
  void restart();
  void finish();
  void fireComplete();
  void begin();

  virtual void takeStart() {}                     // read the start value from the target
  virtual void renderAt(double localTime) = 0;    // apply the value at a time within one loop
  virtual void rewind() {}                        // a new loop starts
  virtual bool setFrom(const TweenValue&) { return false; }
  // Drops the callbacks and steps of a dead tween, so that handles captured in them free it.
  virtual void release() { onComplete = nullptr; }
};

}  // namespace detail

class Sequence;

// Chainable settings and controls shared by tween and sequence handles. An empty handle ignores
// every call and reads as inactive.
template <class Self>
class TweenHandle {
public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  Self& setEase(Ease e) {
    if (core_) core_->ease = e;
    return self();
  }
  // Number of runs; -1 repeats forever. Each run restarts from the start values.
  Self& setLoops(int loops) {
    if (core_) core_->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    return self();
  }
  // Waits this long before the first run (ignored inside a sequence).
  Self& setDelay(float seconds) {
    if (core_) core_->delay = core_->delayLeft = seconds > 0 ? seconds : 0;
    return self();
  }
  // The end value is an offset from the start value.
  Self& setRelative(bool relative = true) {
    if (core_) core_->relative = relative;
    return self();
  }
  // false keeps the tween after it completes, so that it can be restarted.
  Self& setAutoKill(bool autoKill) {
    if (core_) core_->autoKill = autoKill;
    return self();
  }
  Self& keepAlive(bool keep = true) { return setAutoKill(!keep); }
  Self& onComplete(std::function<void()> fn) {
    if (core_) core_->onComplete = std::move(fn);
    return self();
  }
  // Binds the tween to an object: it dies with it. Transform tweens are bound to their object.
  Self& setTarget(const Ref<GameObject>& obj) { return setTarget(obj.get()); }
  Self& setTarget(GameObject* obj) {
    if (core_) {
      core_->target = obj ? obj->ref() : Ref<GameObject>();
      core_->bound = obj != nullptr;
    }
    return self();
  }
  // An explicit start value instead of the target's value at the first update (Euler angles
  // for rotations). A value of the wrong kind is refused with a log error.
  Self& from(float v) { return fromValue(TweenValue(v)); }
  Self& from(Vec2 v) { return fromValue(TweenValue(v)); }
  Self& from(Vec3 v) { return fromValue(TweenValue(v)); }
  Self& from(Color v) { return fromValue(TweenValue(v)); }

  void pause() {
    if (core_) core_->playing = false;
  }
  void play() {
    if (core_ && !core_->killed) core_->playing = true;
  }
  // Back to the start values and playing again; needs a tween that is still alive (kept).
  void restart() {
    if (core_) core_->restart();
  }
  // Stops the tween for good; complete = jump to the end first and run the completion callback.
  void kill(bool complete = false);
  void complete() {
    if (core_ && !core_->killed && !core_->completed) core_->completeNow();
  }

  bool isActive() const { return core_ && !core_->killed; }
  bool isPlaying() const { return core_ && !core_->killed && core_->playing && !core_->completed; }
  bool isComplete() const { return core_ && core_->completed; }
  float duration() const { return core_ ? core_->duration : 0; }
  float elapsed() const { return core_ ? static_cast<float>(core_->elapsed) : 0; }
  int completedLoops() const { return core_ ? core_->loopsDone : 0; }

  bool valid() const { return core_ != nullptr; }
  explicit operator bool() const { return valid(); }
  void reset() { core_.reset(); }
  const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

protected:
  std::shared_ptr<detail::TweenCore> core_;
  Self& self() { return static_cast<Self&>(*this); }
  Self& fromValue(TweenValue v) {
    if (core_ && !core_->setFrom(v)) detail::reportBadFrom();
    return self();
  }
};

class TweenRef : public TweenHandle<TweenRef> {
public:
  using TweenHandle::TweenHandle;
  TweenRef() = default;
  TweenRef(const Sequence& s);  // a sequence is a tween too (nesting, storing)
};

// A timeline of tweens and callbacks, itself a tween (loops, controls, completion).
// Inside a sequence a tween's own delay and loops are ignored: use intervals and the sequence's.
class Sequence : public TweenHandle<Sequence> {
public:
  using TweenHandle::TweenHandle;
  Sequence() = default;
  static Sequence create();

  Sequence& append(const TweenRef& t);                  // after everything so far
  Sequence& join(const TweenRef& t);                    // together with the last appended
  Sequence& insert(float atTime, const TweenRef& t);    // at a fixed time
  Sequence& appendInterval(float seconds);
  Sequence& appendCallback(std::function<void()> fn);   // at the current end
  Sequence& insertCallback(float atTime, std::function<void()> fn);
};

// Where a transform tween acts; a transform, an object or a handle to one.
struct TweenTarget {
  Transform* transform = nullptr;
  TweenTarget(std::nullptr_t) {}
  TweenTarget(Transform& t) : transform(&t) {}
  TweenTarget(Transform* t) : transform(t) {}
  TweenTarget(GameObject& o) : transform(&o.transform()) {}
  TweenTarget(GameObject* o) : transform(o ? &o->transform() : nullptr) {}
  TweenTarget(const Ref<GameObject>& r) : TweenTarget(r.get()) {}
};

struct Tween {
  // Position
  static TweenRef move(TweenTarget t, Vec3 to, float duration);       // world
  static TweenRef moveLocal(TweenTarget t, Vec3 to, float duration);
  static TweenRef moveX(TweenTarget t, float to, float duration);     // world axes
  static TweenRef moveY(TweenTarget t, float to, float duration);
  static TweenRef moveZ(TweenTarget t, float to, float duration);
  static TweenRef moveLocalX(TweenTarget t, float to, float duration);
  static TweenRef moveLocalY(TweenTarget t, float to, float duration);
  static TweenRef moveLocalZ(TweenTarget t, float to, float duration);
  // Rotation to Euler angles (degrees), the shortest way round.
  static TweenRef rotate(TweenTarget t, Vec3 eulerTo, float duration);  // world
  static TweenRef rotateLocal(TweenTarget t, Vec3 eulerTo, float duration);
  // Local scale
  static TweenRef scale(TweenTarget t, float to, float duration);
  static TweenRef scale(TweenTarget t, Vec3 to, float duration);
  static TweenRef scaleX(TweenTarget t, float to, float duration);

  // Any value through a getter and a setter (UI alpha, rectangle size, colours...). Bind them to
  // the object that owns the value with setTarget.
  static TweenRef to(std::function<float()> get, std::function<void(float)> set, float to, float duration);
  static TweenRef to(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration);
  static TweenRef to(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration);
  static TweenRef to(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);
  // A float from one value to another through a setter only.
  static TweenRef value(float from, float to, float duration, std::function<void(float)> set);

  // Kills every running tween and sequence bound to the object; returns how many.
  static int killTweensOf(GameObject* obj, bool complete = false);
  static int killAll(bool complete = false);
};

// Steps the tweens in the tween phase of the frame.
class TweenManager : public System {
public:
  explicit TweenManager(Engine& engine);
  ~TweenManager() override;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  static TweenManager& get() { return Engine::current().service<TweenManager>(); }

  void step(Engine& engine, float dt) override;
  void add(std::shared_ptr<detail::TweenCore> t);
  int killTweensOf(GameObject* obj, bool complete);
  int killAll(bool complete);
  // Tweens and sequences alive at the top level (kept ones included).
  size_t activeCount() const;

private:
  Engine& engine_;
  std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
};

template <class Self>
void TweenHandle<Self>::kill(bool complete) {
  if (!core_ || core_->killed) return;
  if (complete && !core_->completed) core_->completeNow();
  core_->killed = true;
}

}  // namespace fh
