#pragma once
// The developer panel on the high canvas, opened by the application root's hidden swipe (switched
// on for a run by --debug-panel). It shows the frame rate (written by the application root every
// ninth frame), the ping readout and the sent and received message counters of the network
// client, and its buttons grant currencies, experience and levels, wipe the save, change the
// frame-rate target, make the hero invulnerable, kill every enemy, shift the map counter and
// change the hero's walking speed. Outside a battle the battle buttons only say so.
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

  // ---- button handlers (bound in the template) ----
  // Wipes every stored key; the profile in memory keeps its values until the next start.
  void onClickClearData();
  void onClickAddPoint();
  // Cycles the label of "btn_fps/Text" and the target frame rate 60 -> 10 -> 30 -> 60 (not stored).
  void onClickFps();
  void onClickAddUserExp(int num);
  // Up one player level (below the top level).
  void onClickUpgrade();
  void addGold();
  void addDiamonds();
  // Battle only: the local hero's invulnerability, following the label of "items/btn_wudi/Text".
  void onClickWuDi();
  // Battle only: kills every living enemy.
  void onClickPassLevel();
  // Battle only: the level counter down (to 1 at least) or up, so the next map is another one.
  void onClickJianMapLevel();
  void onClickJiaMapLevel();
  // Battle only: the local hero's table speed +5 / -5, for the rest of the run.
  void onClickAddSpeed();
  void onClickSubSpeed();

  void onCreated() override;

  static void reflect(fh::Reflect<DebugLayer>& r);
};
