/*
 * Adds itself to its tab group at start and passes each choice to that group, which redraws all
 * members, so the button never sets its own sprite.
 */
#include "game/shell/TabBase.h"

#include "game/shell/TabUtil.h"

FH_REGISTER_COMPONENT(TabBase)

void TabBase::reflect(fh::Reflect<TabBase>& r) {
  r.field("tabUtil", &TabBase::tabUtil)
      .field("xuanzhong", &TabBase::xuanzhong)
      .field("weixuanzhong", &TabBase::weixuanzhong)
      .handler("choice", &TabBase::choice);
}

void TabBase::choice() {
  if (TabUtil* group = tabUtil.get()) group->choice(this);
}

void TabBase::start() {
  if (TabUtil* group = tabUtil.get()) group->list.push_back(ref<TabBase>());
}
