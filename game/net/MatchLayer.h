#pragma once
// The match-wait popup of the two-player mode: shows the wait and a close button that cancels the
// match request. Template "Prefabs/Layers/MatchLayer".
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "game/net/protocol/Messages.h"
#include "game/shell/LayerBase.h"

class MatchLayer : public LayerBase {
  FH_COMPONENT(MatchLayer, LayerBase)

public:
  static inline fh::Ref<MatchLayer> s_instance;

  // The most players a match may name.
  static constexpr size_t kMaxPlayers = 4;

  // What the main menu's enterGame(GameMode.Double) does after its sound: shows the popup on the
  // high canvas and sends C2S_EnterGameMode2 (the profile's user id and current hero) with the
  // waiting overlay.
  static void requestMatch();
  // The main menu's S2C_CanEnterGameMode2: false (the message dropped, with a log line) when the
  // popup is no longer shown, because the player cancelled, when the text is no such message, or
  // when it is no match for this player; otherwise closes the popup and gives the pairwise lists
  // for the battle. Code is not examined.
  static bool takeMatch(const std::string& data, std::vector<int32_t>& userList, std::vector<int32_t>& heroList);
  // Why the server's match cannot make this player's battle ("" when it can): the lists differ in
  // length, name fewer than two or more than kMaxPlayers players, a user twice, or not this one.
  static std::string whyNotAMatch(const S2C_CanEnterGameMode2& match, int32_t localUserId);

  // Sends C2S_ExitMatchGameMode2 (with the waiting overlay) and destroys the popup at once.
  void onClickClose();
  void closeLayer();

  void onCreated() override;
  void start() override;

  static void reflect(fh::Reflect<MatchLayer>& r);
};
