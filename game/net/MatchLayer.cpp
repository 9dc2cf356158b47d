/*
 * Runs the wait for a two-player match, from the request to the lists of players. requestMatch
 * shows the popup and asks the server; the popup being alive then stands for the wait itself, so
 * takeMatch accepts a match only while s_instance still points to it. Closing by the button tells
 * the server and destroys the popup, which makes a match already under way get dropped.
 */
#include "game/net/MatchLayer.h"

#include <algorithm>

#include "engine/core/log.h"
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
  // The popup comes first because takeMatch drops a match that finds none.
  LayerManager::showLayer(LayerManager::Layer::MatchLayer, true, false);
  C2S_EnterGameMode2 message;
  message.UserId = UserData::getInstance()->getUserId();
  message.HeroId = UserData::getInstance()->getCurUseHeroId();
  Socket_C::getInstance()->Send(message, true);
}

std::string MatchLayer::whyNotAMatch(const S2C_CanEnterGameMode2& match, int32_t localUserId) {
  const std::vector<int32_t>& users = match.allUserId;
  // Equal lengths are checked first, since the lists are read pairwise.
  if (users.size() != match.allHeroId.size())
    return std::to_string(users.size()) + " user ids but " + std::to_string(match.allHeroId.size()) + " hero ids";
  if (users.size() < 2 || users.size() > kMaxPlayers)
    return std::to_string(users.size()) + " players (2 to " + std::to_string(kMaxPlayers) + ")";
  // Each id is searched for among those after it: for 7, 9, 7 the first pass finds the later 7 and
  // reports "user 7 twice". The size limit above keeps this scan tiny.
  for (size_t i = 0; i < users.size(); ++i)
    if (std::count(users.begin() + static_cast<long>(i) + 1, users.end(), users[i]) > 0)
      return "user " + std::to_string(users[i]) + " twice";
  if (std::find(users.begin(), users.end(), localUserId) == users.end())
    return "this player (user " + std::to_string(localUserId) + ") is not in it";
  return "";
}

bool MatchLayer::takeMatch(const std::string& data, std::vector<int32_t>& userList, std::vector<int32_t>& heroList) {
  MatchLayer* shown = s_instance.get();
  // An object marked for destruction may still be reachable through the reference, so a cancelled
  // wait is recognised by both tests.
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
  if (const std::string why = whyNotAMatch(match, UserData::getInstance()->getUserId()); !why.empty()) {
    fh::log().error("MatchLayer: match dropped ({}): {} from {}", why, NetLog::shown(data), NetLog::serverName());
    return false;
  }
  // Reached only by an accepted match; on each false return the caller's lists are untouched.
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
