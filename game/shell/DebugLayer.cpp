#include "game/shell/DebugLayer.h"

#include <string>

#include "engine/ui/Text.h"

FH_REGISTER_COMPONENT(DebugLayer)

void DebugLayer::reflect(fh::Reflect<DebugLayer>& r) {
  r.field("text_reqCount", &DebugLayer::text_reqCount)
      .field("text_backCount", &DebugLayer::text_backCount)
      .field("Text_fps", &DebugLayer::Text_fps)
      .field("Text_ping", &DebugLayer::Text_ping)
      .field("reqCount", &DebugLayer::reqCount)
      .field("backCount", &DebugLayer::backCount)
      .handler("onClickClose", &DebugLayer::onClickClose);
}

void DebugLayer::onCreated() { s_instance = ref<DebugLayer>(); }

void DebugLayer::addReqCount() {
  ++reqCount;
  if (fh::Text* t = text_reqCount.get()) t->setText("请求:" + std::to_string(reqCount));
}

void DebugLayer::addBackCount() {
  ++backCount;
  if (fh::Text* t = text_backCount.get()) t->setText("返回:" + std::to_string(backCount));
}

void DebugLayer::onClickClose() {
  s_instance = {};
  fh::GameObject::destroy(&gameObject());
}
