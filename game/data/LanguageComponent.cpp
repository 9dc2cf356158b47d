/*
 * Keeps a label showing the text of its key: it subscribes to the language manager when created,
 * draws on start and on each refresh, and unsubscribes when destroyed.
 */
#include "game/data/LanguageComponent.h"

#include "engine/core/reflect.h"
#include "engine/ui/Text.h"

void LanguageComponent::onCreated() {
  // Registered in creation order: the manager's refresh walks the labels in that order.
  listener_ = LanguageManager::addListener([this] { refresh(); });
}

void LanguageComponent::start() {
  if (auto* t = gameObject().getComponent<fh::Text>()) text = t->ref<fh::Text>();
  refresh();
}

void LanguageComponent::refresh() {
  // Covers a refresh that arrives before start() has looked for the label.
  if (!text) {
    auto* t = gameObject().getComponent<fh::Text>();
    if (!t) return;
    text = t->ref<fh::Text>();
  }
  text->setText(LanguageManager::getValueByKey(key));
}

void LanguageComponent::onDestroyed() {
  // The listener captures this, so it must not stay subscribed after the component is gone.
  if (listener_ >= 0) LanguageManager::removeListener(listener_);
  listener_ = -1;
}

void LanguageComponent::reflect(fh::Reflect<LanguageComponent>& r) {
  r.field("key", &LanguageComponent::key).handler("refresh", &LanguageComponent::refresh);
}

FH_REGISTER_COMPONENT(LanguageComponent)
