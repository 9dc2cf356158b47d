#include "game/enemies/DiCi.h"

#include "engine/physics/collider.h"

FH_REGISTER_COMPONENT(DiCi)

void DiCi::reflect(fh::Reflect<DiCi>& r) {
  r.field("trans_ci", &DiCi::trans_ci)
      .field("isEnable", &DiCi::isEnable)
      .field("startWaitTime", &DiCi::startWaitTime)
      .field("enableTime", &DiCi::enableTime)
      .field("disEnableTime", &DiCi::disEnableTime)
      .field("ciDownPosY", &DiCi::ciDownPosY)
      .readable("heroCount", [](const DiCi& d) { return static_cast<int>(d.enemys_list.size()); })
      .handler("onInvokeStart", &DiCi::onInvokeStart)
      .handler("onInvokeEnable", &DiCi::onInvokeEnable)
      .handler("onInvokeDisEnable", &DiCi::onInvokeDisEnable)
      .handler("onInvokeHit", &DiCi::onInvokeHit);
}

void DiCi::onInvokeStart() {}

void DiCi::onInvokeEnable() {}

void DiCi::onInvokeDisEnable() {}

void DiCi::onInvokeHit() {}

void DiCi::start() {}

void DiCi::onTriggerStay(fh::Collider&) {}

void DiCi::onTriggerExit(fh::Collider&) {}
