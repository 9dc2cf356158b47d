/*
 * Turns a reward text into filled popup slots and handles the popup's animations. showRewards
 * opens the layer and hands the text to init, which fills or hides the slots and then has
 * centreShownSlots close any gaps. start sets off the panel's grow-in and the turning rays and
 * uses nothing that init sets. onClickClose plays the shrink-out and closes the layer when that
 * ends.
 */
#include "game/progression/RewardLayer.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/tween/Tween.h"
#include "game/common/AtlasUtil.h"
#include "game/common/CommonUtil.h"
#include "game/progression/ProgressionUi.h"
#include "game/shell/LayerManager.h"

FH_REGISTER_COMPONENT(RewardLayer)

namespace {

constexpr float kSlotSpacing = 190.0f;  // between the centres of shown slots
constexpr float kRaysTurnSeconds = 16.0f;

std::string slotPath(int k) { return "bg/rewards/item_" + std::to_string(k); }

}  // namespace

void RewardLayer::reflect(fh::Reflect<RewardLayer>& r) {
  r.handler("onClickClose", &RewardLayer::onClickClose);
}

RewardLayer* RewardLayer::showRewards(const std::string& rewards) {
  fh::GameObject* shown = LayerManager::showLayer(LayerManager::Layer::RewardLayer, true, false);
  auto* popup = shown ? shown->getComponent<RewardLayer>() : nullptr;
  if (popup) popup->init(rewards);
  return popup;
}

void RewardLayer::start() {
  LayerManager::layerShowAni(gameObject().findChild("bg"));
  // The rays behind the rewards turn slowly while the popup is open (they die with it).
  if (fh::GameObject* rays = gameObject().findChild("bg/rays")) {
    // The tween outlives this call, so it keeps a Ref and checks it on each step instead of
    // holding the raw pointer.
    fh::Ref<fh::GameObject> raysRef = rays->ref();
    // -360 degrees looks the same as 0, so with linear easing the loop restarts without a visible
    // jump. One turn in 16 seconds is 22.5 degrees a second.
    fh::Tween::value(0.0f, -360.0f, kRaysTurnSeconds, [raysRef](float angle) {
      if (fh::GameObject* r = raysRef.get()) r->transform().setLocalEulerAngles({0, 0, angle});
    })
        .setEase(fh::Ease::Linear)
        .setLoops(-1)
        .setTarget(rays);
  }
}

void RewardLayer::init(const std::string& rewards) {
  if (rewards.empty()) return;
  std::vector<std::string> entries;
  CommonUtil::splitStr(rewards, entries, ';');
  for (int k = 1; k <= kSlotCount; ++k) {
    fh::GameObject* slot = gameObject().findChild(slotPath(k));
    if (!slot) continue;
    if (k > static_cast<int>(entries.size())) {
      slot->setActive(false);
      continue;
    }
    const std::string& entry = entries[static_cast<size_t>(k - 1)];
    std::optional<MaterialAmount> amount = TableCells::parseMaterialAmount(entry);
    if (!amount) {
      fh::log().error("RewardLayer: reward \"{}\": entry \"{}\" is not a material amount; its slot stays empty", rewards,
                      entry);
      slot->setActive(false);
      continue;
    }
    // Set explicitly, because an earlier init may have hidden this slot.
    slot->setActive(true);
    progression::setRowSprite(progression::imageAt(slot, "icon"), AtlasUtil::getAtlas_icon(),
                              "icon_" + std::to_string(amount->id), "reward \"" + rewards + "\"");
    progression::setText(slot, "Text", "x" + std::to_string(amount->count));
  }
  // Has to follow the loop, since it picks the slots by their active state. If the middle entry of
  // three fails to parse, slots 1 and 3 move together.
  centreShownSlots();
}

void RewardLayer::centreShownSlots() {
  // Layout only: the shown slots stand side by side around the panel's middle.
  std::vector<fh::GameObject*> shown;
  for (int k = 1; k <= kSlotCount; ++k)
    if (fh::GameObject* slot = gameObject().findChild(slotPath(k)); slot && slot->activeSelf()) shown.push_back(slot);
  if (shown.empty()) return;
  // Three slots start at -190 and stand at -190, 0 and 190; two stand at -95 and 95; one stands at
  // 0. The empty check above also keeps the unsigned size() - 1 from wrapping.
  const float left = -kSlotSpacing * static_cast<float>(shown.size() - 1) / 2.0f;
  for (size_t i = 0; i < shown.size(); ++i) {
    const fh::Vec3 p = shown[i]->transform().localPosition();
    shown[i]->transform().setLocalPosition({left + kSlotSpacing * static_cast<float>(i), p.y, p.z});
  }
}

void RewardLayer::onClickClose() {
  if (isClosing_) return;
  isClosing_ = true;
  fh::Ref<RewardLayer> self = ref<RewardLayer>();
  LayerManager::layerCloseAni(gameObject().findChild("bg"), [self] {
    if (RewardLayer* popup = self.get()) popup->close();
  });
}
