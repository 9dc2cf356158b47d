#include "game/enemies/Bomb.h"

FH_REGISTER_COMPONENT(Bomb)

void Bomb::reflect(fh::Reflect<Bomb>& r) { r.handler("suilieEnd", &Bomb::suilieEnd); }

void Bomb::blowUp() {}

void Bomb::strike() {}

void Bomb::suilieEnd() {}

void Bomb::onTriggerStay(fh::Collider&) {}
