#pragma once
// The splash over the main menu at start-up: its bar fills in 2 s and stays full 0.5 s, the
// percentage follows it, then the splash goes and the menu starts its music and tutorial. In the
// online mode (--online) no menu waits under it: the login screen comes after it.
#include "game/shell/LayerBase.h"

namespace fh {
class Text;
}

class SplashLayer : public LayerBase {
  FH_COMPONENT(SplashLayer, LayerBase)

public:
  fh::Ref<fh::GameObject> progress_front;  // filled part of the bar; its x scale is the progress
  fh::Ref<fh::Text> text_progress;         // the percentage

  void start() override;
  void update() override;

  static void reflect(fh::Reflect<SplashLayer>& r);

private:
  void finish();
};
