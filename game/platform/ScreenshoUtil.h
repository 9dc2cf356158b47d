#pragma once
// Developer aid for desktop runs: key P saves a PNG of the screen into savePath, named by the
// time stamp in whole seconds, and toasts "已截图".
#include <string>

#include "engine/core/component.h"

class ScreenshoUtil : public fh::Component {
  FH_COMPONENT(ScreenshoUtil, fh::Component)
public:
  std::string savePath;  // the output folder (ends with "/"); empty: "screenshots/" in the data folder
  std::string saveName;  // the last file written

  void update() override;
  // Saves the frame being drawn; false (logged) when there is no screen to read.
  bool takeScreenshot();

  static void reflect(fh::Reflect<ScreenshoUtil>& r);
};
