/*
 * Polls key P in each update and asks the renderer for a PNG of the frame, in a folder that is
 * created when it does not exist yet.
 */
#include "game/platform/ScreenshoUtil.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/render/Renderer.h"
#include "game/common/CommonUtil.h"
#include "game/shell/ToastScript.h"

void ScreenshoUtil::update() {
  if (fh::Input::getKeyDown("P")) takeScreenshot();
}

bool ScreenshoUtil::takeScreenshot() {
  std::filesystem::path folder = savePath.empty() ? fh::dataDir() / "screenshots" : std::filesystem::path(savePath);
  // With the error code, a folder that cannot be made is reported in ec instead of thrown out of
  // update().
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    fh::log().error("ScreenshoUtil: cannot create {}: {}", folder.string(), ec.message());
    return false;
  }
  std::string name = std::to_string(CommonUtil::getTimeStamp_Second()) + ".png";
  // The renderer writes the file once this frame has been drawn.
  if (!fh::captureScreenshot((folder / name).string())) return false;
  // Set after the request was accepted, so a refused one keeps the earlier name and shows no
  // toast.
  saveName = name;
  ToastScript::show("已截图");
  return true;
}

void ScreenshoUtil::reflect(fh::Reflect<ScreenshoUtil>& r) {
  r.field("savePath", &ScreenshoUtil::savePath).field("saveName", &ScreenshoUtil::saveName);
}

FH_REGISTER_COMPONENT(ScreenshoUtil)
