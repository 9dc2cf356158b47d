#pragma once
// The match-wait popup of the two-player mode: shows the wait and a close button that cancels the
// match request. Template "Prefabs/Layers/MatchLayer".
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "game/shell/LayerBase.h"

class MatchLayer : public LayerBase {
  FH_COMPONENT(MatchLayer, LayerBase)

public:
  static inline fh::Ref<MatchLayer> s_instance;

  // What the main menu's enterGame(GameMode.Double) does: plays "Audios/battle_begin", shows the
  // popup on the high canvas and sends C2S_EnterGameMode2 (the profile's user id and current hero)
  // with the waiting overlay.
  static void requestMatch();
  // The main menu's S2C_CanEnterGameMode2: false (the message dropped) when the popup is no longer
  // shown, because the player cancelled, or when the text is no such message; otherwise closes the
  // popup and gives the pairwise lists for GameScript::init. Code is not examined.
  static bool takeMatch(const std::string& data, std::vector<int32_t>& userList, std::vector<int32_t>& heroList);

  // Sends C2S_ExitMatchGameMode2 (with the waiting overlay) and destroys the popup at once.
  void onClickClose();
  void closeLayer();

  void onCreated() override;
  void start() override;

  static void reflect(fh::Reflect<MatchLayer>& r);
};
