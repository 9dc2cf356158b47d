#pragma once
// The shop tab's page, on the normal canvas under the main menu: free items, each handed out after a
// video advert and then resting for its cooldown, and items bought with a material. A claim or a
// purchase pays into the profile, opens the reward popup and flies coins or diamonds to the menu's
// currency bar. The advert service of this game never shows a video, so a free item only answers
// with the "no_ad" toast.
//
// Free-item clock: the store key "beforeGetRewardTime" + shop id holds the last claim in whole
// seconds since 1970 UTC, as decimal text (default "0"). A claim writes it and disables the item's
// button; the once-a-second refresh shows the time left and enables the button once the cooldown
// has passed (strictly more seconds than the cooldown).
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "game/shell/LayerBase.h"

class ShopLayer : public LayerBase {
  FH_COMPONENT(ShopLayer, LayerBase)

public:
  static inline fh::Ref<ShopLayer> s_instance;

  static constexpr const char* kClaimTimeKey = "beforeGetRewardTime";

  // Every second (scheduled by name): refreshFreeItems at the current time.
  void onInvokeSecond();
  // The free slots' buttons and texts for time now (whole seconds since 1970 UTC).
  void refreshFreeItems(int64_t now);
  // What the advert service calls back once a video for the free item shopId has ended; result
  // false (not watched to the end) grants nothing.
  void onFreeVideoEnd(int shopId, bool result);

  // The slot of shop item id: "bg/free/item" + id or "bg/buy/item" + id; none when missing.
  fh::GameObject* freeSlot(int shopId);
  fh::GameObject* buySlot(int shopId);

  // Every text the page sets in code, again in the current language (also run on a language switch).
  void refreshTexts();

  void onCreated() override;
  void start() override;
  void onDisabled() override;

  static void reflect(fh::Reflect<ShopLayer>& r);

private:
  std::map<int, std::function<void(bool)>> videoCallbacks_;  // one per free slot, reused

  void fillFreeSlot(int shopId);
  void fillBuySlot(int shopId);
  void onClickFree(int shopId);
  void onClickBuy(int shopId);
  static int64_t claimTimeOf(int shopId);
};
