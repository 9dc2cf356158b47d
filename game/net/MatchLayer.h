#pragma once
// The match-wait popup of the two-player mode: shows the wait and a close button that cancels the
// match request. Template "Prefabs/Layers/MatchLayer".
#include "engine/core/reflect.h"
#include "game/shell/LayerBase.h"

class MatchLayer : public LayerBase {
  FH_COMPONENT(MatchLayer, LayerBase)

public:
  static inline fh::Ref<MatchLayer> s_instance;

  // Sends C2S_ExitMatchGameMode2 (with the waiting overlay) and destroys the popup at once.
  void onClickClose();
  void closeLayer();

  void onCreated() override;
  void start() override;

  static void reflect(fh::Reflect<MatchLayer>& r);
};
