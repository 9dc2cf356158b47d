#pragma once
// A fixed text label in a scene that shows the text of its key and follows language switches.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/data/LanguageManager.h"

namespace fh {
class Text;
}

class LanguageComponent : public fh::Component {
  FH_COMPONENT(LanguageComponent, fh::Component)
public:
  std::string key;            // set on the component in the scene
  fh::Ref<fh::Text> text;     // the label on the same object, found when first started

  // Shows the text of key (looking for the label again when there is none yet).
  void refresh();

  void onCreated() override;
  void start() override;
  void onDestroyed() override;

  static void reflect(fh::Reflect<LanguageComponent>& r);

private:
  LanguageManager::ListenerId listener_ = -1;
};
