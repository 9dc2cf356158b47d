/*
 * Runs the start-up progress bar and hands over to the next screen. start chains two tweens, the
 * second only holding the full bar, and finish runs at their end, or at once without a bar. update
 * reads the bar's scale, so the percentage needs no counter of its own.
 */
#include "game/shell/SplashLayer.h"

#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "game/net/NetSettings.h"
#include "game/shell/LayerManager.h"
#include "game/shell/MainLayer.h"

FH_REGISTER_COMPONENT(SplashLayer)

void SplashLayer::reflect(fh::Reflect<SplashLayer>& r) {
  r.field("progress_front", &SplashLayer::progress_front).field("text_progress", &SplashLayer::text_progress);
}

void SplashLayer::start() {
  fh::GameObject* bar = progress_front.get();
  if (!bar) {
    finish();
    return;
  }
  fh::Ref<SplashLayer> self = ref<SplashLayer>();
  fh::Ref<fh::GameObject> barRef = bar->ref();
  fh::Tween::scaleX(bar, 1.0f, 2.0f).setEase(fh::Ease::Linear).onComplete([self, barRef] {
    // The full bar holds for half a second.
    fh::Tween::scaleX(barRef, 1.0f, 0.5f).setEase(fh::Ease::Linear).onComplete([self] {
      if (SplashLayer* splash = self.get()) splash->finish();
    });
  });
}

void SplashLayer::update() {
  fh::GameObject* bar = progress_front.get();
  fh::Text* text = text_progress.get();
  if (!bar || !text) return;
  // The cast cuts off the fraction: a scale of 0.999 shows 99%, and 100% appears only with the
  // full bar.
  text->setText(std::to_string(static_cast<int>(bar->transform().localScale().x * 100.0f)) + "%");
}

void SplashLayer::finish() {
  close();
  if (NetSettings::isOnline) {
    LayerManager::showLayer(LayerManager::Layer::LoginLayer, true, false);
    return;
  }
  if (MainLayer* menu = MainLayer::s_instance.get()) menu->enterMainLayer();
}
