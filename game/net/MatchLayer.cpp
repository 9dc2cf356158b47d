#include "game/net/MatchLayer.h"

#include "engine/core/log.h"
#include "game/data/UserData.h"
#include "game/net/Socket_C.h"
#include "game/shell/LayerManager.h"

FH_REGISTER_COMPONENT(MatchLayer)

void MatchLayer::reflect(fh::Reflect<MatchLayer>& r) {
  r.handler("onClickClose", &MatchLayer::onClickClose).handler("closeLayer", &MatchLayer::closeLayer);
}

void MatchLayer::onCreated() { s_instance = ref<MatchLayer>(); }

void MatchLayer::start() {
  if (fh::GameObject* bg = gameObject().findChild("bg")) LayerManager::layerShowAni(bg);
}

void MatchLayer::onClickClose() {
  C2S_ExitMatchGameMode2 message;
  message.UserId = UserData::getInstance()->getUserId();
  Socket_C::getInstance()->Send(message, true);
  closeLayer();
}

void MatchLayer::closeLayer() { fh::GameObject::destroy(&gameObject()); }
