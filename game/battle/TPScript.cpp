/*
 * Adds its object to the mini-map at start, if a mini-map exists by then.
 */
#include "game/battle/TPScript.h"

#include "game/enemies/MiniMapScript.h"

FH_REGISTER_COMPONENT(TPScript)

void TPScript::reflect(fh::Reflect<TPScript>&) {}

void TPScript::start() {
  if (MiniMapScript* miniMap = MiniMapScript::s_instance.get()) miniMap->addTarget(&gameObject());
}
