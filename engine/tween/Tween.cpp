/*
 * Builds tweens and sequences and plays them frame by frame. A factory fills a core with its
 * target value and accessors and registers it with the manager, whose step calls advance on
 * top-level cores. advance uses up the delay, takes the start value once through begin, and passes
 * renderAt a time within the loop, which becomes an eased value written to the target. A sequence
 * is itself a core: its renderAt drives its children directly, and they leave the manager's list.
 * Killing only sets a flag; the end of step releases and erases the dead cores.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/log.h"

namespace fh {

namespace detail {

namespace {

// Frame times are floats: a run of 1/60 s steps may land a hair short of a duration.
constexpr double kEps = 1e-5;

// An exception from a callback is logged and stops here, so it does not unwind the manager's loop
// and the remaining tweens still advance.
void callSafely(const std::function<void()>& fn, const char* what) {
  if (!fn) return;
  try {
    fn();
  } catch (const std::exception& e) {
    log().error("exception in tween {}: {}", what, e.what());
  } catch (...) {
    log().error("exception in tween {}: unknown exception", what);
  }
}

float lerpValue(float a, float b, float t) { return a + (b - a) * t; }
Vec2 lerpValue(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
Vec3 lerpValue(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Color lerpValue(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
float addValue(float a, float b) { return a + b; }
Vec2 addValue(Vec2 a, Vec2 b) { return a + b; }
Vec3 addValue(Vec3 a, Vec3 b) { return a + b; }
Color addValue(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

// Durations up to kEps count as finished, which also avoids dividing by zero. A time of 0.15 in a
// 0.6 s tween gives 0.25.
float progress(double localTime, float duration) {
  return duration > kEps ? static_cast<float>(localTime / duration) : 1.0f;
}

// Tweens a T through accessors. T must be one of TweenValue's alternatives, or setFrom could not
// extract it.
template <class T>
class ValueTween : public TweenCore {
public:
  std::function<T()> get;
  std::function<void(T)> set;
  T start{}, to{}, end{};
  bool hasFrom = false;

  void takeStart() override {
    // An explicit from() wins over the getter; without a getter, start stays as it is.
    if (!hasFrom && get) start = get();
    // With relative set, start 10 and to 5 end at 15. This runs once, so a later setRelative does
    // not by itself move end.
    end = relative ? addValue(start, to) : to;
  }
  void renderAt(double localTime) override {
    // From f = 1 on, end itself is written, so interpolation rounding cannot leave the value
    // slightly off.
    float f = progress(localTime, duration);
    set(f >= 1 ? end : lerpValue(start, end, evaluateEase(ease, f)));
  }
  bool setFrom(const TweenValue& v) override {
    const T* p = std::get_if<T>(&v);
    if (!p) return false;
    start = *p;
    hasFrom = true;
    // A relative end depends on start, so it must follow a start changed mid-run; before the first
    // update takeStart computes it.
    if (started) end = relative ? addValue(start, to) : to;
    return true;
  }
};

// Interpolates quaternions with slerp, while from() and the target value arrive as Euler angles.
class RotationTween : public TweenCore {
public:
  Transform* transform = nullptr;  // used only while the bound target is alive
  bool world = false;
  Vec3 toEuler{};
  Quat start{}, end{};
  bool hasFrom = false;

  Quat current() const { return world ? transform->rotation() : transform->localRotation(); }
  void takeStart() override {
    if (!hasFrom) start = current();
    // Quaternion products do not commute: setFrom has to multiply in this same order.
    end = relative ? start * Quat::euler(toEuler) : Quat::euler(toEuler);
  }
  void renderAt(double localTime) override {
    float f = progress(localTime, duration);
    Quat q = f >= 1 ? end : Quat::slerp(start, end, evaluateEase(ease, f));
    if (world) transform->setRotation(q);
    else transform->setLocalRotation(q);
  }
  bool setFrom(const TweenValue& v) override {
    const Vec3* p = std::get_if<Vec3>(&v);
    if (!p) return false;
    start = Quat::euler(*p);
    hasFrom = true;
    if (started) end = relative ? start * Quat::euler(toEuler) : Quat::euler(toEuler);
    return true;
  }
};

}  // namespace

void reportBadFrom() { log().error("tween from(): the value is not of the tweened kind; ignored"); }

// A timeline whose duration reaches to the latest end of its children, callbacks and intervals.
// Entries run in the order they were added, not sorted by start, and done keeps one from running
// again until rewind.
class SequenceCore : public TweenCore {
public:
  struct Entry {
    std::shared_ptr<TweenCore> tween;  // none for a callback
    std::function<void()> callback;
    // Seconds from the start of the sequence, not from the previous entry.
    double start = 0;
    double span = 0;
    bool done = false;
  };
  std::vector<Entry> entries;
  // Where join places its tween. Adding a tween moves it; callbacks and intervals do not.
  double lastStart = 0;

  void add(std::shared_ptr<TweenCore> t, double at) {
    if (!t) return;
    if (t.get() == this || t->parent) {
      log().error("tween sequence: a tween can be part of one sequence only; ignored");
      return;
    }
    // From here on the manager's step skips this tween and drops it from its list, so the entry's
    // shared_ptr keeps it alive.
    t->parent = this;
    // An unbound sequence adopts the target of its first bound child, so it dies with that object
    // and killTweensOf can find it.
    if (t->bound && !bound) {
      target = t->target;
      bound = true;
    }
    Entry e;
    e.start = at;
    e.span = std::max(0.0f, t->duration);
    e.tween = std::move(t);
    lastStart = at;
    // In a sequence 1 s long, a 0.3 s tween at 0.5 ends at 0.8 and leaves the duration alone; one
    // placed at 1 extends it to 1.3.
    extend(at + e.span);
    entries.push_back(std::move(e));
  }
  void addCallback(std::function<void()> fn, double at) {
    Entry e;
    e.start = at;
    e.callback = std::move(fn);
    extend(at);
    entries.push_back(std::move(e));
  }
  void extend(double end) {
    if (end > duration) duration = static_cast<float>(end);
  }

  void renderAt(double t) override {
    // Indexed access with a fresh size check, because callbacks may append entries and reallocate
    // the vector.
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].done || t < entries[i].start - kEps) continue;
      if (entries[i].callback) {
        // Marked before the call, so a callback that makes this sequence render again does not run
        // itself twice.
        entries[i].done = true;
        auto fn = entries[i].callback;  // a callback may append to this sequence
        callSafely(fn, "sequence callback");
        if (killed) return;
        continue;
      }
      // Refers to the tween object, not the entry, so it stays valid if entries grows during the
      // completion callback.
      TweenCore& c = *entries[i].tween;
      // A dead child ends only its own entry; the others play on.
      if (c.killed || c.targetGone()) {
        c.killed = true;
        entries[i].done = true;
        continue;
      }
      // The start value is read when the child's turn comes, so a second scale tween picks up
      // where the first one left off. Later loops reuse that value.
      c.begin();
      double lt = t - entries[i].start;
      // A long frame may pass a whole child: with start 0.5, span 0.3 and t = 0.9, it is rendered
      // at its end and completed in this one call.
      if (lt >= entries[i].span - kEps) {
        entries[i].done = true;
        c.renderAt(c.duration);
        c.elapsed = c.duration;
        c.completed = true;
        c.fireComplete();
        if (killed) return;
      } else {
        c.elapsed = std::max(0.0, lt);
        c.renderAt(c.elapsed);
      }
    }
  }
  // Children are no longer in the manager's list, so their callbacks have to be dropped from here.
  void release() override {
    TweenCore::release();
    for (auto& e : entries)
      if (e.tween) e.tween->release();
    entries.clear();
  }
  // Callbacks become due again, while started stays set, so children replay from their first start
  // values.
  void rewind() override {
    for (auto& e : entries) {
      e.done = false;
      if (e.tween) {
        e.tween->completed = false;
        e.tween->elapsed = 0;
        e.tween->rewind();
      }
    }
  }
};

// An object already being destroyed counts as gone even though the reference still resolves. An
// unbound tween has no such end.
bool TweenCore::targetGone() const {
  if (!bound) return false;
  GameObject* g = target.get();
  return !g || g->isDestroying();
}

// Takes the start value once in the tween's life; neither rewind nor restart clears started.
void TweenCore::begin() {
  if (started) return;
  started = true;
  takeStart();
}

void TweenCore::fireComplete() { callSafely(onComplete, "completion callback"); }

// The state is settled before the callback runs, so a kept tween can restart itself there, while
// an auto-killed one already reads as inactive and refuses.
void TweenCore::finish() {
  completed = true;
  if (autoKill) killed = true;
  fireComplete();
}

void TweenCore::advance(double dt) {
  if (killed || !playing || completed) return;
  if (targetGone()) {
    killed = true;
    return;
  }
  if (delayLeft > 0) {
    delayLeft -= dt;
    if (delayLeft > kEps) return;
    // Time beyond the delay goes into the first run: 0.010 s left and a 0.016 s frame leave 0.006
    // s.
    dt = std::max(0.0, -delayLeft);
    delayLeft = 0;
  }
  begin();
  double d = duration;
  // The loop below could make no real progress at this length. A finite count finishes at once, so
  // loops = 3 reports 3 runs; an endless tween rewinds for the next frame.
  if (d <= kEps) {  // zero length: one run per frame
    renderAt(d);
    if (killed) return;
    ++loopsDone;
    if (loops >= 0) {
      loopsDone = std::max(loopsDone, loops);
      finish();
    } else {
      rewind();
    }
    return;
  }
  elapsed += dt;
  // One frame may span several runs: with d = 0.1 and elapsed = 0.25, an endless tween renders its
  // end twice and goes on at 0.05. Rendering each end lets a sequence fire the callbacks of every
  // run.
  while (elapsed >= d - kEps) {
    renderAt(d);
    if (killed || completed) return;  // stopped by a callback inside a sequence
    ++loopsDone;
    if (loops >= 0 && loopsDone >= loops) {
      elapsed = d;
      finish();
      return;
    }
    // The kEps tolerance lets a run end slightly early, which would make this difference negative.
    elapsed = std::max(0.0, elapsed - d);
    rewind();
  }
  renderAt(elapsed);
}

// Skips any remaining delay and loops, endless ones included, and counts a single run. For a
// sequence, rendering the end plays every entry not yet done, callbacks included.
void TweenCore::completeNow() {
  if (targetGone()) {
    killed = true;
    return;
  }
  begin();
  renderAt(duration);
  // A sequence callback may have killed it during the render; then no completion is reported.
  if (killed) return;
  elapsed = duration;
  ++loopsDone;
  finish();
}

void TweenCore::restart() {
  if (killed) return;
  elapsed = 0;
  loopsDone = 0;
  completed = false;
  playing = true;
  delayLeft = delay;
  // Must come before renderAt, which would skip entries still marked done.
  rewind();
  // A tween that has not started holds no start value to show yet; its first update takes one.
  if (started && !targetGone()) renderAt(0);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Sequences

TweenRef::TweenRef(const Sequence& s) : TweenHandle(s.core()) {}

// Registered at once, so it plays without a separate start call.
Sequence Sequence::create() {
  auto c = std::make_shared<detail::SequenceCore>();
  TweenManager::get().add(c);
  return Sequence(c);
}

namespace {
// Null for an empty handle or a plain tween, which turns the building calls below into no-ops.
detail::SequenceCore* seqOf(const std::shared_ptr<detail::TweenCore>& c) {
  return dynamic_cast<detail::SequenceCore*>(c.get());
}
}  // namespace

Sequence& Sequence::append(const TweenRef& t) {
  if (auto* s = seqOf(core_)) s->add(t.core(), s->duration);
  return *this;
}

// After appending A (1 s) and then B, lastStart is 1, so the joined tween starts with B. In a
// sequence without tweens it starts at 0.
Sequence& Sequence::join(const TweenRef& t) {
  if (auto* s = seqOf(core_)) s->add(t.core(), s->lastStart);
  return *this;
}

Sequence& Sequence::insert(float atTime, const TweenRef& t) {
  if (auto* s = seqOf(core_)) s->add(t.core(), std::max(0.0f, atTime));
  return *this;
}

// Adds no entry and only moves the end: at duration 1, an interval of 0.5 makes the next append
// start at 1.5.
Sequence& Sequence::appendInterval(float seconds) {
  if (auto* s = seqOf(core_)) s->extend(s->duration + std::max(0.0f, seconds));
  return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
  if (auto* s = seqOf(core_)) s->addCallback(std::move(fn), s->duration);
  return *this;
}

// A time past the current end lengthens the sequence up to the callback.
Sequence& Sequence::insertCallback(float atTime, std::function<void()> fn) {
  if (auto* s = seqOf(core_)) s->addCallback(std::move(fn), std::max(0.0f, atTime));
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Factories

namespace {

// Negative durations become 0 as well, and such a tween reaches its end value in its first update.
float checkedDuration(float d, const char* what) {
  if (!std::isfinite(d)) {
    log().error("tween {}: duration is not a finite number; using 0", what);
    return 0;
  }
  return std::max(0.0f, d);
}

template <class T>
TweenRef startValue(Transform* tr, std::function<T()> get, std::function<void(T)> set, T to, float d,
                    const char* what) {
  auto c = std::make_shared<detail::ValueTween<T>>();
  c->get = std::move(get);
  c->set = std::move(set);
  c->to = to;
  c->duration = checkedDuration(d, what);
  // The accessors capture a raw Transform pointer; binding lets targetGone stop the tween before
  // they run on a destroyed object.
  if (tr) {
    c->target = tr->gameObject().ref();
    c->bound = true;
  }
  TweenManager::get().add(c);
  return TweenRef(c);
}

// On null the factories return an empty handle, so chained settings are ignored rather than
// crashing.
Transform* need(TweenTarget t, const char* what) {
  if (!t.transform) log().error("tween {}: no object to tween", what);
  return t.transform;
}

TweenRef axisTween(TweenTarget t, float to, float d, int axis, bool world, const char* what) {
  Transform* tr = need(t, what);
  if (!tr) return {};
  auto get = [tr, axis, world] {
    Vec3 p = world ? tr->position() : tr->localPosition();
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
  };
  // Reads the position anew and replaces one component, so moveX and moveY can run on the same
  // object together.
  auto set = [tr, axis, world](float v) {
    Vec3 p = world ? tr->position() : tr->localPosition();
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
    if (world) tr->setPosition(p);
    else tr->setLocalPosition(p);
  };
  return startValue<float>(tr, get, set, to, d, what);
}

TweenRef rotationTween(TweenTarget t, Vec3 to, float d, bool world, const char* what) {
  Transform* tr = need(t, what);
  if (!tr) return {};
  auto c = std::make_shared<detail::RotationTween>();
  c->transform = tr;
  c->world = world;
  c->toEuler = to;
  c->duration = checkedDuration(d, what);
  c->target = tr->gameObject().ref();
  c->bound = true;
  TweenManager::get().add(c);
  return TweenRef(c);
}

}  // namespace

TweenRef Tween::move(TweenTarget t, Vec3 to, float d) {
  Transform* tr = need(t, "move");
  if (!tr) return {};
  return startValue<Vec3>(tr, [tr] { return tr->position(); }, [tr](Vec3 v) { tr->setPosition(v); }, to, d, "move");
}

TweenRef Tween::moveLocal(TweenTarget t, Vec3 to, float d) {
  Transform* tr = need(t, "moveLocal");
  if (!tr) return {};
  return startValue<Vec3>(tr, [tr] { return tr->localPosition(); }, [tr](Vec3 v) { tr->setLocalPosition(v); }, to, d,
                          "moveLocal");
}

TweenRef Tween::moveX(TweenTarget t, float to, float d) { return axisTween(t, to, d, 0, true, "moveX"); }
TweenRef Tween::moveY(TweenTarget t, float to, float d) { return axisTween(t, to, d, 1, true, "moveY"); }
TweenRef Tween::moveZ(TweenTarget t, float to, float d) { return axisTween(t, to, d, 2, true, "moveZ"); }
TweenRef Tween::moveLocalX(TweenTarget t, float to, float d) { return axisTween(t, to, d, 0, false, "moveLocalX"); }
TweenRef Tween::moveLocalY(TweenTarget t, float to, float d) { return axisTween(t, to, d, 1, false, "moveLocalY"); }
TweenRef Tween::moveLocalZ(TweenTarget t, float to, float d) { return axisTween(t, to, d, 2, false, "moveLocalZ"); }

TweenRef Tween::rotate(TweenTarget t, Vec3 to, float d) { return rotationTween(t, to, d, true, "rotate"); }
TweenRef Tween::rotateLocal(TweenTarget t, Vec3 to, float d) { return rotationTween(t, to, d, false, "rotateLocal"); }

TweenRef Tween::scale(TweenTarget t, float to, float d) { return scale(t, Vec3{to, to, to}, d); }

TweenRef Tween::scale(TweenTarget t, Vec3 to, float d) {
  Transform* tr = need(t, "scale");
  if (!tr) return {};
  return startValue<Vec3>(tr, [tr] { return tr->localScale(); }, [tr](Vec3 v) { tr->setLocalScale(v); }, to, d,
                          "scale");
}

TweenRef Tween::scaleX(TweenTarget t, float to, float d) {
  Transform* tr = need(t, "scaleX");
  if (!tr) return {};
  // Takes y and z from the current scale each time, so changes made to them elsewhere survive.
  auto set = [tr](float v) {
    Vec3 s = tr->localScale();
    s.x = v;
    tr->setLocalScale(s);
  };
  return startValue<float>(tr, [tr] { return tr->localScale().x; }, set, to, d, "scaleX");
}

TweenRef Tween::to(std::function<float()> get, std::function<void(float)> set, float to, float d) {
  return startValue<float>(nullptr, std::move(get), std::move(set), to, d, "to");
}
TweenRef Tween::to(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float d) {
  return startValue<Vec2>(nullptr, std::move(get), std::move(set), to, d, "to");
}
TweenRef Tween::to(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float d) {
  return startValue<Vec3>(nullptr, std::move(get), std::move(set), to, d, "to");
}
TweenRef Tween::to(std::function<Color()> get, std::function<void(Color)> set, Color to, float d) {
  return startValue<Color>(nullptr, std::move(get), std::move(set), to, d, "to");
}

// With no getter, the start must be set here, before the first update. From 0 to 100 with the
// default ease, half the duration gives about 70.7.
TweenRef Tween::value(float from, float to, float d, std::function<void(float)> set) {
  TweenRef r = startValue<float>(nullptr, {}, std::move(set), to, d, "value");
  r.from(from);
  return r;
}

int Tween::killTweensOf(GameObject* obj, bool complete) { return TweenManager::get().killTweensOf(obj, complete); }
int Tween::killAll(bool complete) { return TweenManager::get().killAll(complete); }

// ---------------------------------------------------------------------------------------------
// Manager

TweenManager::TweenManager(Engine& engine) : engine_(engine) { engine_.addSystem(FramePhase::Tween, this); }

// Callbacks may capture handles to their own tweens; dropping them breaks those cycles, which
// would otherwise outlive the manager.
TweenManager::~TweenManager() {
  engine_.removeSystem(this);
  for (auto& t : tweens_) t->release();
}

void TweenManager::add(std::shared_ptr<detail::TweenCore> t) {
  if (t) tweens_.push_back(std::move(t));
}

void TweenManager::step(Engine&, float dt) {
  // Only the tweens that existed when the phase began: those made by callbacks start next frame.
  // Nothing is erased until the end, so the pointers stay valid while callbacks add more.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    detail::TweenCore* t = tweens_[i].get();
    if (t->parent || t->killed) continue;
    t->advance(dt);
  }
  std::erase_if(tweens_, [](const std::shared_ptr<detail::TweenCore>& t) {
    // A tween with a parent is only dropped from the list, not released: its sequence still needs
    // its callbacks.
    if (t->killed && !t->parent) t->release();
    return t->killed || t->parent;
  });
}

int TweenManager::killTweensOf(GameObject* obj, bool complete) {
  if (!obj) return 0;
  int n = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    // A copy of the shared_ptr, since a completion callback may add tweens and reallocate the
    // list. Killing erases nothing, so the index stays valid.
    auto t = tweens_[i];
    // Children are passed over and stop with their sequence: killing a bound sequence of three
    // tweens counts as one.
    if (t->killed || t->parent || !t->bound || t->target.get() != obj) continue;
    TweenRef(t).kill(complete);
    ++n;
  }
  return n;
}

// size() is read again on each pass, so tweens that completion callbacks add are killed as well.
int TweenManager::killAll(bool complete) {
  int n = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    auto t = tweens_[i];
    if (t->killed || t->parent) continue;
    TweenRef(t).kill(complete);
    ++n;
  }
  return n;
}

// Killed tweens and newly adopted children stay in the list until a step ends, so its size alone
// would be too high.
size_t TweenManager::activeCount() const {
  size_t n = 0;
  for (auto& t : tweens_)
    if (!t->killed && !t->parent) ++n;
  return n;
}

}  // namespace fh
