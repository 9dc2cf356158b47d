#pragma once
// The rank tab's page: ten leaderboard rows (rank, name, stage reached). No ranking data comes
// from anywhere, so the page builds the same ten rows every time it opens. It slides up from
// below the screen and is closed by the menu with the other tab pages.
#include <cstdint>
#include <string>
#include <vector>

#include "game/shell/LayerBase.h"

struct RankData {
  int32_t mingci = 0;  // the rank
  std::string name;
  int32_t guanqia = 0;  // the stage reached
  RankData(int32_t _mingci, std::string _name, int32_t _guanqia)
      : mingci(_mingci), name(std::move(_name)), guanqia(_guanqia) {}
};

class RankLayer : public LayerBase {
  FH_COMPONENT(RankLayer, LayerBase)

public:
  static inline fh::Ref<RankLayer> s_instance;

  fh::Ref<fh::GameObject> listContent;  // parent of the rows; set in the template
  fh::Ref<fh::GameObject> demo_item;    // row template with texts "mingci", "name", "guanqia"
  std::vector<RankData> dataList;

  void onCreated() override;
  void start() override;

  static void reflect(fh::Reflect<RankLayer>& r);
};
