/*
 * Evaluates each easing curve as a formula of t and gives the curves printable names. The range
 * ends are settled before the switch, so the formulas see only 0 < t < 1 and rounding cannot shift
 * the ends.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/math.h"

namespace fh {

float evaluateEase(Ease ease, float t) {
  if (!(t > 0)) return 0;  // also catches NaN
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) * 0.5f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      // The halves meet at t = 0.5: 4 * 0.125 on this side, 1 - 0.5 on the other.
      if (t < 0.5f) return 4 * t * t * t;
      float u = -2 * t + 2;
      return 1 - u * u * u * 0.5f;
    }
  }
  // Reached only by a value outside the enum, which then runs linearly.
  return t;
}

const char* easeName(Ease ease) {
  switch (ease) {
    case Ease::Linear: return "Linear";
    case Ease::InSine: return "InSine";
    case Ease::OutSine: return "OutSine";
    case Ease::InOutSine: return "InOutSine";
    case Ease::InCubic: return "InCubic";
    case Ease::OutCubic: return "OutCubic";
    case Ease::InOutCubic: return "InOutCubic";
  }
  return "?";
}

}  // namespace fh
