#include "game/shell/LayerManager.h"

#include <array>

#include "game/shell/LayerBase.h"

namespace {

constexpr std::array<std::string_view, LayerManager::kLayerCount> kLayerNames = {
    "SplashLayer",     "LoginLayer",      "MainLayer",        "GameUILayer",     "MatchLayer",
    "ChoiceModeLayer", "HeroLayer",       "SetLayer",         "AchievementLayer", "ChangeNameLayer",
    "RankLayer",       "GameResultLayer", "GameBuffLayer",    "DebugLayer",      "LoadingLayer",
    "ChoiceMapLayer",  "ShopLayer",       "GamePauseLayer",   "GameExitLayer",   "RewardLayer",
    "GuideTalkLayer",  "GuideFingerLayer", "ReliveLayer",
};

}  // namespace

std::string_view LayerManager::layerName(Layer layer) {
  const auto i = static_cast<int32_t>(layer);
  if (i < 0 || i >= kLayerCount) return {};
  return kLayerNames[static_cast<size_t>(i)];
}

fh::GameObject* LayerManager::showLayer(Layer, bool, bool) { return nullptr; }

void LayerManager::addLayer(LayerBase*) {}

void LayerManager::closeLastLayer() {}

void LayerManager::closeAllLayer() {}

void LayerManager::layerShowAni(fh::GameObject*) {}

void LayerManager::layerCloseAni(fh::GameObject*, std::function<void()>) {}
