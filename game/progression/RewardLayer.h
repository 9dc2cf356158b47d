#pragma once
// The reward popup on the high canvas: up to three rewarded materials with their counts, grown in
// on its panel "bg" and closed by a tap. It only shows what its caller has already granted
// (achievement claims, shop purchases, gift codes).
#include <string>

#include "game/shell/LayerBase.h"

class RewardLayer : public LayerBase {
  FH_COMPONENT(RewardLayer, LayerBase)

public:
  static constexpr int kSlotCount = 3;  // "bg/rewards/item_1" to "item_3"

  // Opens a popup on the high canvas and fills it with rewards; none when it cannot be shown.
  static RewardLayer* showRewards(const std::string& rewards);

  // Fills the slots from a material list ("1:500;2:20"): entry k in slot k, slots without an entry
  // inactive, entries past the third not shown. Empty text: nothing changes. An entry that does not
  // parse leaves its slot inactive (logged).
  void init(const std::string& rewards);
  // The shrink-out of "bg", then the popup is gone.
  void onClickClose();

  // The grow-in of "bg".
  void start() override;

  static void reflect(fh::Reflect<RewardLayer>& r);

private:
  bool isClosing_ = false;
  void centreShownSlots();
};
