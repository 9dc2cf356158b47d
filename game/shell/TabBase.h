#pragma once
// One button of a tab group: shows its selected or unselected sprite on its own image.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

class TabUtil;

class TabBase : public fh::Component {
  FH_COMPONENT(TabBase, fh::Component)

public:
  fh::Ref<TabUtil> tabUtil;  // the group; set in the template
  std::string xuanzhong;     // sprite when selected, "Atlas/<atlas>:<sprite>"
  std::string weixuanzhong;  // sprite when not selected, "Atlas/<atlas>:<sprite>"

  // Bound to the button's click: tabUtil.choice(this).
  virtual void choice();

  // Joins the group's list.
  void start() override;

  static void reflect(fh::Reflect<TabBase>& r);
};
