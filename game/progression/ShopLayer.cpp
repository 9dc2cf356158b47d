/*
 * Runs the shop page from the shop table: the row's type decides whether an item goes to a free
 * slot or a bought one. start fills the slots, slides the page in and starts a one-second clock
 * that switches the free buttons between ready and resting. A free item goes from onClickFree
 * through the video advert to onFreeVideoEnd, which grants it; onClickBuy pays and grants in one
 * call. Both actions look the row up again by id, and both end in the reward popup. The stored
 * claim time is what links a grant to the clock.
 */
#include "game/progression/ShopLayer.h"

#include <charconv>
#include <optional>

#include "engine/core/log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/common/AtlasUtil.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/LanguageManager.h"
#include "game/data/LocalDataUtil.h"
#include "game/data/ShopEntity.h"
#include "game/data/UserData.h"
#include "game/platform/AdUtil.h"
#include "game/progression/ProgressionUi.h"
#include "game/progression/RewardLayer.h"
#include "game/shell/MainLayer.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(ShopLayer)

using progression::localized;
using progression::setText;

namespace {

constexpr int kFreeType = 1;
constexpr int kBoughtType = 2;

std::string slotLabel(int shopId) { return progression::rowLabel("shop", shopId); }

// The free item's cooldown in seconds; none when its pay text is not a whole number.
std::optional<int> cooldownOf(const ShopData& row) { return TableCells::parseInt(row.pay); }

fh::Vec3 worldPositionOf(fh::GameObject* obj) { return obj ? obj->transform().position() : fh::Vec3{}; }

fh::GameObject* menuChild(const char* path) {
  MainLayer* menu = MainLayer::s_instance.get();
  return menu ? menu->gameObject().findChild(path) : nullptr;
}

}  // namespace

// The name has to match the text given to invokeRepeating and cancelInvoke, as the clock is
// scheduled by name.
void ShopLayer::reflect(fh::Reflect<ShopLayer>& r) { r.handler("onInvokeSecond", &ShopLayer::onInvokeSecond); }

// ---- life cycle ---------------------------------------------------------------------------------

void ShopLayer::onCreated() {
  s_instance = ref<ShopLayer>();
  LanguageManager::addListener(*this, [this] { refreshTexts(); });
}

void ShopLayer::start() {
  // The slots are filled before the clock starts. Its first tick has no delay and replaces the
  // "get" text of an item that is still resting with the time left.
  for (const ShopData& row : ShopEntity::getInstance()->dataList) {
    if (row.type == kFreeType) fillFreeSlot(row.id);
    else if (row.type == kBoughtType) fillBuySlot(row.id);
  }
  // Placed 1560 below its resting place first, because the slide to y 0 starts from the current
  // position.
  gameObject().transform().setLocalPosition({0, -1560, 0});
  fh::Tween::moveLocalY(&gameObject(), 0.0f, 0.5f).setEase(fh::Ease::OutCubic);
  invokeRepeating("onInvokeSecond", 0.0f, 1.0f);
}

void ShopLayer::onDisabled() { cancelInvoke("onInvokeSecond"); }

fh::GameObject* ShopLayer::freeSlot(int shopId) { return gameObject().findChild("bg/free/item" + std::to_string(shopId) + "/"); }
fh::GameObject* ShopLayer::buySlot(int shopId) { return gameObject().findChild("bg/buy/item" + std::to_string(shopId) + "/"); }

// ---- filling the slots --------------------------------------------------------------------------

void ShopLayer::fillFreeSlot(int shopId) {
  const ShopData* row = ShopEntity::getInstance()->getDataById(shopId);
  fh::GameObject* slot = freeSlot(shopId);
  if (!row) return;
  // A row without a slot in the screen costs one log error; the remaining rows are still filled.
  if (!slot) {
    fh::log().error("{}: the shop has no slot bg/free/item{}; not shown", slotLabel(shopId), shopId);
    return;
  }
  setText(slot, "btn_get/Text", localized("get"));
  progression::setRowSprite(progression::imageAt(slot, "icon"), AtlasUtil::getAtlas_shop(), row->icon, slotLabel(shopId));
  // The amount is shown when the text parses and the material table knows the id; otherwise the
  // template's text is blanked, so no made-up count stays visible.
  std::optional<MaterialAmount> reward = progression::rowAmount(slotLabel(shopId), "reward", row->reward);
  if (reward && progression::rowMaterial(slotLabel(shopId), reward->id))
    setText(slot, "icon/Text", "X" + std::to_string(reward->count));
  else
    setText(slot, "icon/Text", "");
  fh::Button* button = progression::buttonAt(slot, "btn_get");
  if (!button) return;
  if (!reward || !cooldownOf(*row)) {
    // Nothing that could be granted or timed: the item is shown, its button never grants.
    if (!cooldownOf(*row))
      fh::log().error("{}: pay \"{}\" is not a cooldown in whole seconds; shown without it", slotLabel(shopId), row->pay);
    // The early return matters as much as the flag. refreshFreeItems may enable the button later
    // when the cooldown parses, but no listener was added here, so a press grants nothing.
    button->interactable = false;
    return;
  }
  // Captures just the id of the item; onClickFree reads the row again when pressed.
  button->addListener([this, shopId] { onClickFree(shopId); });
}

void ShopLayer::fillBuySlot(int shopId) {
  const ShopData* row = ShopEntity::getInstance()->getDataById(shopId);
  fh::GameObject* slot = buySlot(shopId);
  if (!row) return;
  if (!slot) {
    fh::log().error("{}: the shop has no slot bg/buy/item{}; not shown", slotLabel(shopId), shopId);
    return;
  }
  const std::string label = slotLabel(shopId);
  progression::setRowSprite(progression::imageAt(slot, "icon"), AtlasUtil::getAtlas_shop(), row->icon, label);
  std::optional<MaterialAmount> reward = progression::rowAmount(label, "reward", row->reward);
  // An unknown material is treated like a text that did not parse, so from here on an empty
  // optional covers both cases.
  if (reward && !progression::rowMaterial(label, reward->id)) reward.reset();
  setText(slot, "icon/Text", reward ? "X" + std::to_string(reward->count) : "");
  std::optional<MaterialAmount> price = progression::rowAmount(label, "pay", row->pay);
  if (price && !progression::rowMaterial(label, price->id)) price.reset();
  if (price) {
    progression::setRowSprite(progression::imageAt(slot, "btn_get/Image"), AtlasUtil::getAtlas_icon(),
                              "icon_" + std::to_string(price->id), label);
    setText(slot, "btn_get/Text", std::to_string(price->count));
  } else {
    // Without a usable price, both the currency icon and its number are taken away, so the
    // template's placeholder price does not show.
    progression::setShownAt(slot, "btn_get/Image", false);
    setText(slot, "btn_get/Text", "");
  }
  fh::Button* button = progression::buttonAt(slot, "btn_get");
  if (!button) return;
  if (!reward || !price) {
    button->interactable = false;  // a purchase that cannot be priced or paid out is not offered
    return;
  }
  button->addListener([this, shopId] { onClickBuy(shopId); });
}

void ShopLayer::refreshTexts() {
  // Writes "get" on every free slot first; the refresh below then puts the time left back on
  // resting items. Rows whose cooldown does not parse are skipped by that refresh and keep "get".
  for (const ShopData& row : ShopEntity::getInstance()->dataList)
    if (row.type == kFreeType)
      if (fh::GameObject* slot = freeSlot(row.id)) setText(slot, "btn_get/Text", localized("get"));
  refreshFreeItems(CommonUtil::getTimeStamp_Second());
}

// ---- the free-item clock ------------------------------------------------------------------------

int64_t ShopLayer::claimTimeOf(int shopId) {
  // An item never claimed reads as "0", which puts its last claim in 1970, so an ordinary cooldown
  // has long passed and the item is ready.
  const std::string text = LocalDataUtil::getLocalData<std::string>(kClaimTimeKey + std::to_string(shopId), "0");
  int64_t claim = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), claim);
  // Checking the end pointer rejects trailing characters: for "120x" from_chars succeeds with 120,
  // but the text counts as damaged and the claim is read as 0.
  if (ec != std::errc() || end != text.data() + text.size()) {
    fh::log().error("ShopLayer: stored claim time \"{}\" of shop item {} is not whole seconds; read as 0", text, shopId);
    return 0;
  }
  return claim;
}

void ShopLayer::onInvokeSecond() { refreshFreeItems(CommonUtil::getTimeStamp_Second()); }

void ShopLayer::refreshFreeItems(int64_t now) {
  for (const ShopData& row : ShopEntity::getInstance()->dataList) {
    if (row.type != kFreeType) continue;
    std::optional<int> cooldown = cooldownOf(row);
    fh::GameObject* slot = freeSlot(row.id);
    fh::Button* button = progression::buttonAt(slot, "btn_get");
    // Buttons of rows without a valid cooldown are left as fillFreeSlot set them.
    if (!cooldown || !button) continue;
    const int64_t claim = claimTimeOf(row.id);
    // With a cooldown of 60 and a claim at 1000, second 1060 still rests and shows zero time left
    // (60 + 1000 - 1060); second 1061 enables the button.
    if (*cooldown < now - claim) {
      button->interactable = true;
      setText(slot, "btn_get/Text", localized("get"));
    } else {
      button->interactable = false;  // resting: a press must not grant again
      setText(slot, "btn_get/Text", CommonUtil::sec_to_hms(static_cast<int>(*cooldown + claim - now)));
    }
  }
}

// ---- the two actions ----------------------------------------------------------------------------

void ShopLayer::onClickFree(int shopId) {
  const ShopData* row = ShopEntity::getInstance()->getDataById(shopId);
  // The reward is parsed here to refuse a broken row before an advert is asked for, and to name
  // the advert by material id. Nothing is granted until onFreeVideoEnd.
  std::optional<MaterialAmount> reward = row ? TableCells::parseMaterialAmount(row->reward) : std::nullopt;
  if (!reward) return;
  // operator[] creates an empty function on the first press; it is filled once and reused on later
  // presses. The reference stays valid when other items are added, as a std::map does not move its
  // elements.
  auto& callback = videoCallbacks_[shopId];
  if (!callback) {
    // The video may end after the page is gone, so the callback holds a Ref and does nothing when
    // it is empty.
    fh::Ref<ShopLayer> self = ref<ShopLayer>();
    callback = [self, shopId](bool result) {
      if (ShopLayer* page = self.get()) page->onFreeVideoEnd(shopId, result);
    };
  }
  if (!AdUtil::showVideoAd(&gameObject(), callback, "免费视频奖励_" + std::to_string(reward->id)))
    ToastScript::show(localized("no_ad"));
}

void ShopLayer::onFreeVideoEnd(int shopId, bool result) {
  if (!result) return;
  const ShopData* row = ShopEntity::getInstance()->getDataById(shopId);
  std::optional<MaterialAmount> reward = row ? TableCells::parseMaterialAmount(row->reward) : std::nullopt;
  fh::GameObject* slot = freeSlot(shopId);
  // Everything that can fail is checked before the claim time is written, so a bad row or missing
  // slot neither starts a cooldown nor grants anything.
  if (!reward || !slot) return;

  // The claim starts the item's cooldown before anything else can press it again.
  const int64_t now = CommonUtil::getTimeStamp_Second();
  LocalDataUtil::setLocalData<std::string>(kClaimTimeKey + std::to_string(shopId), std::to_string(now));
  if (fh::Button* button = progression::buttonAt(slot, "btn_get")) button->interactable = false;

  UserData::getInstance()->changeMaterial(reward->id, reward->count);
  progression::refreshMainMenu();
  RewardLayer::showRewards(row->reward);
  if (MainLayer* menu = MainLayer::s_instance.get())
    menu->showZuanShiEffect(worldPositionOf(slot->findChild("icon")), worldPositionOf(menuChild("top/img_diamonds")));
  // There is no default: a reward of any other material is granted without a sound.
  switch (static_cast<MaterialType>(reward->id)) {
    case MaterialType::Gold: AudioScript::play("Audios/getGold"); break;
    case MaterialType::Talent: AudioScript::play("Audios/getTalent"); break;
    case MaterialType::Diamond: AudioScript::play("Audios/getDiamond"); break;
  }
  if (MainLayer* menu = MainLayer::s_instance.get()) menu->checkRedPointShop();
  // Uses the same now that was stored as the claim, so the button shows the full cooldown at once
  // instead of waiting for the next tick: 300 seconds of cooldown show as 300 left.
  refreshFreeItems(now);
}

void ShopLayer::onClickBuy(int shopId) {
  const ShopData* row = ShopEntity::getInstance()->getDataById(shopId);
  std::optional<MaterialAmount> reward = row ? TableCells::parseMaterialAmount(row->reward) : std::nullopt;
  std::optional<MaterialAmount> price = row ? TableCells::parseMaterialAmount(row->pay) : std::nullopt;
  fh::GameObject* slot = buySlot(shopId);
  // Nothing is charged unless the price, the reward and the slot are all there, so a payment never
  // goes through without its reward being known.
  if (!reward || !price || !slot) return;

  UserData* user = UserData::getInstance();
  // Holding exactly the price is enough: 100 held against a price of 100 passes and leaves 0. The
  // check must come before the deduction, which would otherwise go below zero.
  if (user->getMaterial(price->id) < price->count) {
    progression::toastNotEnough(price->id);
    return;
  }
  user->changeMaterial(price->id, -price->count);
  user->changeMaterial(reward->id, reward->count);
  progression::refreshMainMenu();
  RewardLayer::showRewards(row->reward);
  if (MainLayer* menu = MainLayer::s_instance.get()) {
    const fh::Vec3 from = worldPositionOf(slot->findChild("icon"));
    const fh::Vec3 to = worldPositionOf(menuChild("top/img_gold"));
    // The flying coins are tied to shop ids 3 and 4; other purchases get the popup and the sound
    // without them. A new gold item needs its id added here.
    if (shopId == 4) menu->showManyGoldEffect(from, to);
    else if (shopId == 3) menu->showFewGoldEffect(from, to);
  }
  AudioScript::play("Audios/getGold");
}
