#pragma once
// The network-wait overlay of the start scene: shown while a server request is outstanding,
// hidden by any answer or after 3 s.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class NetLoading : public fh::Component {
  FH_COMPONENT(NetLoading, fh::Component)

public:
  static inline fh::Ref<NetLoading> s_instance;

  // Shows the overlay and schedules close() after 3 s.
  void show();
  void close();

  // Publishes s_instance and hides the overlay.
  void onCreated() override;

  static void reflect(fh::Reflect<NetLoading>& r);
};
