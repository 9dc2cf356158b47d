/*
 * Holds the journal that the probes write to, publishes Probe's members by name for templates,
 * scripts and handler calls, and registers the three component types under the names that
 * templates use.
 */
#include "probes.h"

namespace fh::test {

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// "updates" is published through a getter only, so it can be read by name but is not a field for
// templates to fill.
void Probe::reflect(Reflect<Probe>& r) {
  r.field("hp", &Probe::hp)
      .field("speed", &Probe::speed)
      .field("label", &Probe::label)
      .field("flag", &Probe::flag)
      .field("offset", &Probe::offset)
      .field("target", &Probe::target)
      .field("buddy", &Probe::buddy)
      .field("numbers", &Probe::numbers)
      .readable("updates", [](const Probe& p) { return p.updates; })
      .handler("onInvokeTick", &Probe::onInvokeTick)
      .handler("onInvokeOnce", &Probe::onInvokeOnce)
      .handler("onAtk", &Probe::onAtk)
      .handler("onSay", &Probe::onSay)
      .handler("onThrow", &Probe::onThrow);
}

FH_REGISTER_COMPONENT(Probe)
FH_REGISTER_COMPONENT(Echo)
FH_REGISTER_COMPONENT(LoudProbe)

}  // namespace fh::test
