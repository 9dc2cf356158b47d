#pragma once
// Easing curves: map a tween's progress (0..1) to the fraction of the change applied.
namespace fh {

enum class Ease { Linear, InSine, OutSine, InOutSine, InCubic, OutCubic, InOutCubic };

// What a tween uses when no ease is given: a soft ease-out, so pops and slides settle gently.
constexpr Ease kDefaultEase = Ease::OutSine;

// The eased fraction for progress t; t is clamped to [0, 1], and 0 and 1 map to themselves.
float evaluateEase(Ease ease, float t);
const char* easeName(Ease ease);

}  // namespace fh
