// One frame of the tween service with 5,000 running tweens of the kinds the game uses.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/Tween.h"

namespace {

// Times whole engine steps while many tweens run, first as single tweens and then as looping
// sequences. Each benchmark makes its own engine, gives every object its tween or sequence, runs
// one untimed step and then times one step per iteration. Everything loops without end, so the
// load does not run out however many iterations are made.
void BM_Tweens5000OneFrame(benchmark::State& state) {
  fh::Engine::Options o;
  o.fixedDt = 1.0f / 60.0f;
  fh::Engine engine(o);
  std::vector<fh::Ref<fh::GameObject>> objs;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto obj = fh::GameObject::create("t" + std::to_string(i));
    objs.push_back(obj);
    // Seven durations from 0.5 to 2 seconds, so the loops do not all restart in the same frame. As
    // 7 and 5 share no factor, every kind of tween below gets every duration: i = 13 is a
    // rotateLocal of 0.5 + 6 * 0.25 = 2 seconds.
    float d = 0.5f + static_cast<float>(i % 7) * 0.25f;
    switch (i % 5) {
      case 0: fh::Tween::moveLocal(obj, {1, 2, 3}, d).setLoops(-1).setEase(fh::Ease::Linear); break;
      case 1: fh::Tween::move(obj, {3, 0, 1}, d).setLoops(-1).setEase(fh::Ease::OutCubic); break;
      case 2: fh::Tween::scale(obj, 1.2f, d).setLoops(-1); break;
      case 3: fh::Tween::rotateLocal(obj, {0, 90, 0}, d).setLoops(-1).setEase(fh::Ease::InOutSine); break;
      case 4: fh::Tween::moveLocalY(obj, 5.0f, d).setLoops(-1).setEase(fh::Ease::InCubic); break;
    }
  }
  engine.step(1.0f / 60.0f);  // take the start values
  for (auto _ : state) engine.step(1.0f / 60.0f);
  state.counters["tweens"] = static_cast<double>(fh::TweenManager::get().activeCount());
}
BENCHMARK(BM_Tweens5000OneFrame)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Patrol-style sequences (6 steps, looping forever), 1,000 of them: 6,000 tweens in sequences.
void BM_PatrolSequences1000OneFrame(benchmark::State& state) {
  fh::Engine::Options o;
  o.fixedDt = 1.0f / 60.0f;
  fh::Engine engine(o);
  std::vector<fh::Ref<fh::GameObject>> objs;
  for (int i = 0; i < 1000; ++i) {
    auto e = fh::GameObject::create("enemy");
    objs.push_back(e);
    fh::Vec3 base{static_cast<float>(i), 0, 0};
    e->transform().setPosition(base);
    // The joined turn runs beside the first move, so one round lasts 1 + 1 + 0.2 + 1 + 1 + 0.2 =
    // 4.4 seconds, or 264 steps of 1/60. The second move ends at base, where the next round
    // begins.
    fh::Sequence::create()
        .append(fh::Tween::move(e, base + fh::Vec3{2, 0, 0}, 1.0f).setEase(fh::Ease::Linear))
        .join(fh::Tween::rotate(e, {0, 90, 0}, 0.01f).setEase(fh::Ease::Linear))
        .append(fh::Tween::scale(e, 1.0f, 1.0f).setEase(fh::Ease::Linear))
        .append(fh::Tween::rotate(e, {0, -90, 0}, 0.2f).setEase(fh::Ease::Linear))
        .append(fh::Tween::move(e, base, 1.0f).setEase(fh::Ease::Linear))
        .append(fh::Tween::scale(e, 1.0f, 1.0f).setEase(fh::Ease::Linear))
        .append(fh::Tween::rotate(e, {0, 90, 0}, 0.2f).setEase(fh::Ease::Linear))
        .setLoops(-1);
  }
  engine.step(1.0f / 60.0f);
  for (auto _ : state) engine.step(1.0f / 60.0f);
}
BENCHMARK(BM_PatrolSequences1000OneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
