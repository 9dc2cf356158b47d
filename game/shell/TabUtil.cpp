/*
 * Repaints the whole group on each choice by comparing pointers, so a null tabBase shows every
 * member unselected; members that are gone or lack an image are skipped.
 */
#include "game/shell/TabUtil.h"

#include "engine/ui/Graphic.h"
#include "game/shell/TabBase.h"

FH_REGISTER_COMPONENT(TabUtil)

void TabUtil::reflect(fh::Reflect<TabUtil>& r) { r.field("list", &TabUtil::list); }

void TabUtil::choice(TabBase* tabBase) {
  for (auto& ref : list) {
    TabBase* member = ref.get();
    if (!member) continue;
    auto* image = member->gameObject().getComponent<fh::Image>();
    if (!image) continue;
    image->setSprite(fh::SpriteRef::parse(member == tabBase ? member->xuanzhong : member->weixuanzhong));
  }
}
