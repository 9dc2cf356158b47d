#pragma once
// Turns a screen identifier into a shown screen: the template "Prefabs/Layers/" + the name of the
// identifier, copied under the normal or the high canvas of the application root. Also keeps the
// main menu's tab pages (lastLayer) so that they close together, and plays the two popup
// animations on a panel. Static only; main thread only.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

class LayerBase;

class LayerManager {
public:
  // The value's name is also the name of the screen's template.
  enum class Layer : int32_t {
    SplashLayer = 0,
    LoginLayer = 1,
    MainLayer = 2,
    GameUILayer = 3,
    MatchLayer = 4,
    ChoiceModeLayer = 5,
    HeroLayer = 6,
    SetLayer = 7,
    AchievementLayer = 8,
    ChangeNameLayer = 9,
    RankLayer = 10,
    GameResultLayer = 11,
    GameBuffLayer = 12,
    DebugLayer = 13,
    LoadingLayer = 14,
    ChoiceMapLayer = 15,
    ShopLayer = 16,
    GamePauseLayer = 17,
    GameExitLayer = 18,
    RewardLayer = 19,
    GuideTalkLayer = 20,
    GuideFingerLayer = 21,
    ReliveLayer = 22,
  };
  static constexpr int kLayerCount = 23;

  // Tab pages shown with addToLastLayer, in the order shown; a page that closed itself some
  // other way stays listed (reading none) until the next closeAllLayer().
  static inline std::vector<fh::Ref<LayerBase>> lastLayer;

  // The template name of a screen ("MainLayer"); "" for a value outside the enumeration.
  static std::string_view layerName(Layer layer);

  // The new screen's root object; none when its template cannot be loaded.
  static fh::GameObject* showLayer(Layer layer, bool isHighLayer, bool addToLastLayer);
  static void addLayer(LayerBase* layer);
  static void closeLastLayer();
  static void closeAllLayer();

  // Grow-in: scale 0, then 1.1 over 0.3 s, then 1 over 0.1 s.
  static void layerShowAni(fh::GameObject* aniTrans);
  // Shrink-out: 1.2 over 0.1 s, then 0 over 0.3 s, then callback.
  static void layerCloseAni(fh::GameObject* aniTrans, std::function<void()> callback);
};
