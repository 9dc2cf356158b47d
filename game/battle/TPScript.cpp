#include "game/battle/TPScript.h"

FH_REGISTER_COMPONENT(TPScript)

void TPScript::reflect(fh::Reflect<TPScript>&) {}

void TPScript::start() {}
