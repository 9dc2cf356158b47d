#pragma once
// The mode choice of the start button: a panel that slides up from below and offers the stage
// mode, which starts a one-player battle at once, and two endless modes, which are not open and
// only say so. In the online mode (--online) the two-player button opens the match wait instead.
// The root's full-screen backdrop closes it.
#include "game/shell/LayerBase.h"

class ChoiceModeLayer : public LayerBase {
  FH_COMPONENT(ChoiceModeLayer, LayerBase)

public:
  static inline fh::Ref<ChoiceModeLayer> s_instance;

  fh::Ref<fh::GameObject> bg;  // the sliding panel; holds "btn_guanqia"; set in the template
  float moveY = 0;             // slide distance: bg's height + 100
  float aniTime = 0.3f;        // slide time in seconds

  // Text key of the two-player button's line in the online mode.
  static constexpr const char* kOnlineMatchKey = "mode_online_match";

  void onClickGuanQia();
  void onClickWuJinSingle();
  // As shipped "暂未开放"; in the online mode it closes the popup and starts the two-player match.
  void onClickWuJinDouble();
  void onClickClose();

  void onCreated() override;
  void start() override;

  static void reflect(fh::Reflect<ChoiceModeLayer>& r);

private:
  bool isClosing_ = false;
  static void letHeroSpin();
  // The online mode's two-player button: no lock, and the match named below its title.
  void showDoubleOpen();
};
