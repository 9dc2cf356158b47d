#pragma once
// The achievement tab's page, on the normal canvas under the main menu: every achievement of the
// table with its description, its reward and its state, in three groups: ready to claim first,
// then unreached, then claimed, each in file order. A claim records it in the profile, pays the
// reward and opens the reward popup. Rows of a type without a condition are not listed.
#include <string>

#include "game/shell/LayerBase.h"

struct AchievementData;

class AchievementLayer : public LayerBase {
  FH_COMPONENT(AchievementLayer, LayerBase)

public:
  enum class State { Unreached, Ready, Claimed, NotListed };

  static inline fh::Ref<AchievementLayer> s_instance;

  // ---- set in the template ----
  fh::Ref<fh::GameObject> listContent;  // the list container
  fh::Ref<fh::GameObject> demo_item;    // the list item template (an inactive object of the page)

  // Claims achievement id: the item shows its claimed mark, the profile records it, the reward is
  // paid and shown. Bound to each item's "btn_get" (only a reached, unclaimed item shows it).
  void onClickItemGet(int id);

  // Level (type 1), kills (type 2) or a whole map cleared (type 3) against the row's goal.
  static bool isReached(const AchievementData& row);
  static State stateOf(const AchievementData& row);
  // The localized description with "{0}" (the goal, as a red span) and "{1}" filled in.
  static std::string descriptionOf(const AchievementData& row);

  // Every text the page sets in code, again in the current language (also run on a language switch).
  void refreshTexts();

  void onCreated() override;
  void start() override;

  static void reflect(fh::Reflect<AchievementLayer>& r);

private:

  void buildItem(const AchievementData& row, State state);
};
