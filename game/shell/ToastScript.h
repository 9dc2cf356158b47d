#pragma once
// A short message that floats up over every screen and disappears after 1 s.
#include <string>

#include "engine/core/object.h"

class ToastScript {
public:
  // The high canvas ("Canvas_High"), found on first use and again once it is gone.
  static inline fh::Ref<fh::GameObject> s_canvas;

  // Copies "Prefabs/Commons/Toast" under the high canvas with text in its child "Text". Never
  // throws: a failure is logged and the caller goes on.
  static void show(const std::string& text);
};
