#include "game/shell/NetLoading.h"

FH_REGISTER_COMPONENT(NetLoading)

void NetLoading::reflect(fh::Reflect<NetLoading>& r) {
  r.handler("show", &NetLoading::show).handler("close", &NetLoading::close);
}

void NetLoading::show() {}

void NetLoading::close() {}

void NetLoading::onCreated() { s_instance = ref<NetLoading>(); }
