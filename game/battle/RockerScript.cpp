#include "game/battle/RockerScript.h"

FH_REGISTER_COMPONENT(RockerScript)

void RockerScript::reflect(fh::Reflect<RockerScript>& r) {
  r.field("m_bg", &RockerScript::m_bg)
      .field("m_ball", &RockerScript::m_ball)
      .field("m_triggerMoveLength", &RockerScript::m_triggerMoveLength)
      .field("m_isStartMove", &RockerScript::m_isStartMove)
      .field("isEnable", &RockerScript::isEnable)
      .readable("angle", [](const RockerScript& k) { return k.getRockerAngle(); });
}

void RockerScript::setIsEnable(bool) {}

void RockerScript::setIsShow(bool) {}

float RockerScript::getRockerAngle() const { return 0; }

void RockerScript::onCreated() { s_instance = ref<RockerScript>(); }

void RockerScript::start() {}

void RockerScript::update() {}
