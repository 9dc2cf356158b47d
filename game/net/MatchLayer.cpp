#include "game/net/MatchLayer.h"

#include "engine/core/log.h"
#include "game/common/AudioScript.h"
#include "game/data/UserData.h"
#include "game/net/NetLog.h"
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

void MatchLayer::requestMatch() {
  if (AudioScript* audio = AudioScript::getInstance()) audio->playSound("Audios/battle_begin");
  LayerManager::showLayer(LayerManager::Layer::MatchLayer, true, false);
  C2S_EnterGameMode2 message;
  message.UserId = UserData::getInstance()->getUserId();
  message.HeroId = UserData::getInstance()->getCurUseHeroId();
  Socket_C::getInstance()->Send(message, true);
}

bool MatchLayer::takeMatch(const std::string& data, std::vector<int32_t>& userList, std::vector<int32_t>& heroList) {
  MatchLayer* shown = s_instance.get();
  if (!shown || shown->gameObject().isDestroying()) {
    fh::log().info("MatchLayer: a match arrived after the wait was closed; dropped");
    return false;
  }
  S2C_CanEnterGameMode2 match;
  std::string error;
  if (!readMessageText(data, match, error)) {
    fh::log().error("MatchLayer: bad match message ({}): {} from {}", error, NetLog::shown(data), NetLog::serverName());
    return false;
  }
  shown->close();
  userList = std::move(match.allUserId);
  heroList = std::move(match.allHeroId);
  return true;
}

void MatchLayer::onClickClose() {
  C2S_ExitMatchGameMode2 message;
  message.UserId = UserData::getInstance()->getUserId();
  Socket_C::getInstance()->Send(message, true);
  closeLayer();
}

void MatchLayer::closeLayer() { fh::GameObject::destroy(&gameObject()); }
