/*
 * Builds a template path from the layer's name, picks the canvas, copies the template under it
 * and, on request, lists the copy's LayerBase in lastLayer. The two closing methods take entries
 * out of that list before calling close() on them. The list holds references, so a page destroyed
 * elsewhere reads as none and is passed over. The popup animations are independent of the list.
 */
#include "game/shell/LayerManager.h"

#include <array>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/resources.h"
#include "engine/tween/Tween.h"
#include "game/shell/Global.h"
#include "game/shell/LayerBase.h"

namespace {

// Indexed by the numeric value of Layer, so the order here has to match the enumeration: value 2
// gives "MainLayer". A new screen needs an entry in both places and a higher kLayerCount.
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
  // Keeps a number cast to Layer from indexing outside the table.
  if (i < 0 || i >= kLayerCount) return {};
  return kLayerNames[static_cast<size_t>(i)];
}

fh::GameObject* LayerManager::showLayer(Layer layer, bool isHighLayer, bool addToLastLayer) {
  const std::string path = "Prefabs/Layers/" + std::string(layerName(layer));
  Global* root = Global::s_instance.get();
  fh::GameObject* parent = nullptr;
  if (root) parent = isHighLayer ? root->canvas_high.get() : root->canvas.get();
  if (!parent) {
    fh::log().error("showLayer {}: no {} canvas (no application root)", path, isHighLayer ? "high" : "normal");
    return nullptr;
  }
  // A screen that is not shipped is named once here, not again by the resource lookup.
  if (!fh::resources().find(path, {".json"})) {
    fh::log().error("showLayer: no layer template {}", path);
    return nullptr;
  }
  auto tmpl = fh::Prefab::load(path);
  if (!tmpl) return nullptr;  // the template's own fault is logged where it was read
  // A new child goes last, so the screen draws above what the canvas already shows.
  fh::Ref<fh::GameObject> copy = fh::Prefab::instantiate(*tmpl, parent);
  if (!copy) {
    fh::log().error("showLayer: could not copy {}", path);
    return nullptr;
  }
  if (addToLastLayer) {
    if (auto* page = copy->getComponent<LayerBase>())
      addLayer(page);
    else
      fh::log().error("showLayer {}: the template's root has no layer component, not listed", path);
  }
  return copy.get();
}

void LayerManager::addLayer(LayerBase* layer) {
  if (layer) lastLayer.push_back(layer->ref<LayerBase>());
}

void LayerManager::closeLastLayer() {
  if (lastLayer.empty()) return;
  fh::Ref<LayerBase> last = lastLayer.back();
  lastLayer.pop_back();
  // An entry whose page is already gone uses up this call; the page listed before it stays open.
  if (LayerBase* l = last.get()) l->close();
}

void LayerManager::closeAllLayer() {
  // Taken out first: a page's close() may show or close pages itself.
  std::vector<fh::Ref<LayerBase>> pages = std::move(lastLayer);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before close() can
  // add new pages to it.
  lastLayer.clear();
  for (auto& page : pages)
    if (LayerBase* l = page.get()) l->close();
}

void LayerManager::layerShowAni(fh::GameObject* aniTrans) {
  if (!aniTrans) return;
  aniTrans->transform().setLocalScale(0.0f);
  fh::Sequence::create()
      .append(fh::Tween::scale(aniTrans, 1.1f, 0.3f))
      .append(fh::Tween::scale(aniTrans, 1.0f, 0.1f));
}

void LayerManager::layerCloseAni(fh::GameObject* aniTrans, std::function<void()> callback) {
  if (!aniTrans) {
    // Without a panel there is nothing to animate, but the callback still runs, so a caller that
    // closes its layer there is not left waiting.
    if (callback) callback();
    return;
  }
  fh::Sequence::create()
      .append(fh::Tween::scale(aniTrans, 1.2f, 0.1f))
      .append(fh::Tween::scale(aniTrans, 0.0f, 0.3f))
      .onComplete(std::move(callback));
}
