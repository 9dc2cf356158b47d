#pragma once
// The size of the drawable area in pixels. The window sets it (and keeps it up to date on resize);
// headless runs keep the size given with --window, so layout code sees the same numbers.
namespace fh {

struct Screen {
  static int width();
  static int height();
  static void setSize(int w, int h);
  // Height in pixels of the notch at the top that UI keeps clear of (0: none).
  static int safeAreaTop();
  static void setSafeAreaTop(int px);
};

}  // namespace fh
