#pragma once
// A tab group: choosing one member shows it selected and every other member unselected.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

class TabBase;

class TabUtil : public fh::Component {
  FH_COMPONENT(TabUtil, fh::Component)

public:
  std::vector<fh::Ref<TabBase>> list;  // members in registration order

  void choice(TabBase* tabBase);

  static void reflect(fh::Reflect<TabUtil>& r);
};
