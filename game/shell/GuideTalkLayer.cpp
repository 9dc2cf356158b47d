#include "game/shell/GuideTalkLayer.h"

#include <utility>

FH_REGISTER_COMPONENT(GuideTalkLayer)

void GuideTalkLayer::reflect(fh::Reflect<GuideTalkLayer>& r) {
  r.field("speed", &GuideTalkLayer::speed)
      .field("finalShowText", &GuideTalkLayer::finalShowText)
      .field("curShowTextLength", &GuideTalkLayer::curShowTextLength)
      .readable("talkCount", [](const GuideTalkLayer& l) { return static_cast<int>(l.talkList.size()); })
      .handler("showTalk", &GuideTalkLayer::showTalk)
      .handler("onInvoke", &GuideTalkLayer::onInvoke);
}

void GuideTalkLayer::init(std::vector<std::string> _talkList, std::function<void()> _action) {
  talkList = std::move(_talkList);
  action = std::move(_action);
}

void GuideTalkLayer::showTalk() {}

void GuideTalkLayer::onInvoke() {}

void GuideTalkLayer::start() {}
