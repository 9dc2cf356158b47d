#pragma once
// The buff choice after every odd level (layer GameBuffLayer): deals three different buffs one
// every 0.03 s, rarer qualities less likely, allows one re-deal, gives the picked buff to the
// local hero, closes and opens the door. Slots "bg/buff0".."bg/buff2", re-deal "bg/btn_change".
#include <vector>

#include "game/shell/LayerBase.h"

struct GameBuffData;

class GameBuffLayer : public LayerBase {
  FH_COMPONENT(GameBuffLayer, LayerBase)

public:
  static inline fh::Ref<GameBuffLayer> s_instance;

  // Pools of quality 1, 2 and 3 not yet dealt on this screen (rows of the buff table).
  std::vector<const GameBuffData*> buffList_1;
  std::vector<const GameBuffData*> buffList_2;
  std::vector<const GameBuffData*> buffList_3;
  std::vector<const GameBuffData*> showBuffList;  // the current deal, in slot order (at most 3)
  int zhongzi = 0;  // seed offset of the draws, +3 per dealing call
  bool isPicked = false;  // a buff has been given; later taps do nothing

  // Tap on slot index (0 to 2); nothing for a slot not dealt yet.
  void onClickBuff(int index);
  void onClickChange();
  // Starts a deal: onInvoke after 0.01 s, then every 0.03 s until three are dealt.
  void loadBuff();
  // Deals one buff.
  void onInvoke();

  // Publishes s_instance and disables the joystick.
  void onCreated() override;
  // Fills the pools, deals, grows "bg" in.
  void start() override;

  static void reflect(fh::Reflect<GameBuffLayer>& r);
};
