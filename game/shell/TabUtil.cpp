#include "game/shell/TabUtil.h"

#include "game/shell/TabBase.h"

FH_REGISTER_COMPONENT(TabUtil)

void TabUtil::reflect(fh::Reflect<TabUtil>& r) { r.field("list", &TabUtil::list); }

void TabUtil::choice(TabBase*) {}
