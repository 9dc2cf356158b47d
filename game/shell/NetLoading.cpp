#include "game/shell/NetLoading.h"

FH_REGISTER_COMPONENT(NetLoading)

void NetLoading::reflect(fh::Reflect<NetLoading>& r) {
  r.handler("show", &NetLoading::show).handler("close", &NetLoading::close);
}

// An earlier show()'s close stays scheduled: a second request within 3 s may lose the overlay early.
void NetLoading::show() {
  gameObject().setActive(true);
  invoke("close", 3.0f);
}

void NetLoading::close() { gameObject().setActive(false); }

void NetLoading::onCreated() {
  s_instance = ref<NetLoading>();
  gameObject().setActive(false);
}
