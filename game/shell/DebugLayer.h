#pragma once
// The developer panel on the high canvas. This part holds what the network client and the battle
// write while the panel is shown: the sent and received message counters and the ping readout.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace fh {
class Text;
}

class DebugLayer : public fh::Component {
  FH_COMPONENT(DebugLayer, fh::Component)

public:
  // The shown panel; none while it is closed.
  static inline fh::Ref<DebugLayer> s_instance;

  fh::Ref<fh::Text> text_reqCount;   // "请求:" + reqCount
  fh::Ref<fh::Text> text_backCount;  // "返回:" + backCount
  fh::Ref<fh::Text> Text_fps;
  fh::Ref<fh::Text> Text_ping;       // written by the battle's refreshPing()
  int32_t reqCount = 0;
  int32_t backCount = 0;

  // A message was sent to the game server (heartbeats excepted) / received from it.
  void addReqCount();
  void addBackCount();
  void onClickClose();

  void onCreated() override;

  static void reflect(fh::Reflect<DebugLayer>& r);
};
