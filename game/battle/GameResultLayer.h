#pragma once
// The result screen that closes every battle (layer GameResultLayer): sums the gold and
// experience of the levels passed, adds the hero's result buffs and pays them into the profile
// when it opens; its close button tears the battle down and brings the main menu back.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace fh {
class Text;
}

class GameResultLayer : public fh::Component {
  FH_COMPONENT(GameResultLayer, fh::Component)

public:
  fh::Ref<fh::Text> Text_level;  // set in the template
  fh::Ref<fh::Text> Text_gold;
  fh::Ref<fh::Text> Text_exp;
  bool isPaid = false;     // the reward went into the profile (once per screen)
  bool isCleared = false;  // every level of the theme was passed: the winner's look
  bool isClosing = false;  // the close button was used; later taps do nothing

  // Called right after the screen is shown, with the theme and the highest level passed. A full
  // clear and a defeat (or an early exit) look apart: rays, lit stars and a gold banner for the
  // one, no rays, grey stars and a cool banner for the other.
  void init(int theme, int level);
  void onClickClose();

  // Disables the joystick and grows "bg" in.
  void start() override;

  static void reflect(fh::Reflect<GameResultLayer>& r);
};
