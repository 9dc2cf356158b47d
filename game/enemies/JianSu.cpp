#include "game/enemies/JianSu.h"

FH_REGISTER_COMPONENT(JianSu)

void JianSu::reflect(fh::Reflect<JianSu>&) {}

void JianSu::onTriggerStay(fh::Collider&) {}

void JianSu::onTriggerExit(fh::Collider&) {}
