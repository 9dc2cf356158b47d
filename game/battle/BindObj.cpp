/*
 * Registers the component and exposes weaponPointList under its name, so the hero template can
 * fill it.
 */
#include "game/battle/BindObj.h"

FH_REGISTER_COMPONENT(BindObj)

void BindObj::reflect(fh::Reflect<BindObj>& r) { r.field("weaponPointList", &BindObj::weaponPointList); }
