#include "game/shell/Global.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/common/AudioScript.h"
#include "game/common/CommonUtil.h"
#include "game/data/UserData.h"
#include "game/net/NetSettings.h"
#include "game/platform/PlatformUtil.h"
#include "game/shell/Consts.h"
#include "game/shell/DebugLayer.h"
#include "game/shell/LayerManager.h"
#include "game/shell/MainLayer.h"
#include "game/shell/QualityManager.h"
#include "game/shell/ToastScript.h"

FH_REGISTER_COMPONENT(Global)

void Global::reflect(fh::Reflect<Global>& r) {
  r.field("camera_world", &Global::camera_world)
      .field("camera_main_world", &Global::camera_main_world)
      .field("canvas", &Global::canvas)
      .field("canvas_high", &Global::canvas_high)
      .field("mainWorld", &Global::mainWorld)
      .field("heroPoint", &Global::heroPoint)
      .field("fpsFlag", &Global::fpsFlag)
      .field("isWatchAdEnd", &Global::isWatchAdEnd)
      .field("reqFrom", &Global::reqFrom)
      .field("reqAdPageFrom", &Global::reqAdPageFrom);
}

void Global::onCreated() {
  s_instance = ref<Global>();
  fh::Input::setMultiTouchEnabled(false);
  UserData::getInstance()->init();
  PlatformUtil::getInstance()->init();
  QualityManager::init();

  // Player-facing messages from the sound switches and the profile go to the toast from now on,
  // and every currency change redraws the menu's top bar.
  AudioScript::toastHook = [](const std::string& text) { ToastScript::show(text); };
  UserData::setToastHandler([](const std::string& text) { ToastScript::show(text); });
  UserData::setMaterialChangedHandler([] {
    if (MainLayer* menu = MainLayer::s_instance.get()) menu->refreshUI();
  });

  if (!s_startWithMenus) return;
  // The menu builds its screen now; its music and tutorial wait for the end of the splash. The
  // online mode shows the login screen after the splash instead, and the login shows the menu.
  if (!NetSettings::isOnline) LayerManager::showLayer(LayerManager::Layer::MainLayer, true, false);
  LayerManager::showLayer(LayerManager::Layer::SplashLayer, true, false);
}

void Global::update() {
  if (DebugLayer* panel = DebugLayer::s_instance.get()) {
    // The panel's frame-rate readout, every ninth frame: the whole part of 1 / this frame's time.
    if (fpsFlag > 0) {
      --fpsFlag;
    } else {
      const float dt = fh::Time::deltaTime();
      if (fh::Text* text = panel->Text_fps.get())
        text->setText("fps:" + std::to_string(dt > 0.0f ? static_cast<int>(1.0f / dt) : 0));
      fpsFlag = 8;
    }
  } else if (Consts::isCanDebug) {
    // The hidden debug swipe: right by more than 100 canvas units, starting and ending at y >= 580.
    if (fh::Input::getMouseButtonDown(0)) {
      touchBegin = CommonUtil::getCurMousePosToUI(canvas_high.get());
    } else if (fh::Input::getMouseButtonUp(0)) {
      const fh::Vec2 end = CommonUtil::getCurMousePosToUI(canvas_high.get());
      if (touchBegin.y >= 580 && end.y >= 580 && end.x - touchBegin.x > 100)
        LayerManager::showLayer(LayerManager::Layer::DebugLayer, true, false);
    }
  }

  try {
    if (action_ad_callback) {
      auto callback = std::move(action_ad_callback);
      action_ad_callback = nullptr;
      callback(isWatchAdEnd);
      fh::log().info("视频广告关闭回调 {} 来源：{}", isWatchAdEnd ? "true" : "false", reqFrom);
      reqFrom = "";
    }
    if (action_adPage_callback) {
      auto callback = std::move(action_adPage_callback);
      action_adPage_callback = nullptr;
      callback();
      fh::log().info("插屏广告关闭回调  来源：{}", reqAdPageFrom);
      reqAdPageFrom = "";
    }
  } catch (const std::exception& e) {
    fh::log().error("GlobalComponent.Update异常:{}", e.what());
  } catch (...) {
    fh::log().error("GlobalComponent.Update异常:an exception that is not a std::exception");
  }
}

bool Global::buildStartScene(bool withMenus) {
  s_startWithMenus = withMenus;
  auto scene = fh::Prefab::instantiate(kStartScenePath);
  s_startWithMenus = true;
  if (!scene) return false;
  // Canvases, cameras and the menu world live at the top level, where screens and scripts find
  // them by path ("Canvas_High/MainLayer").
  std::vector<fh::GameObject*> parts;
  for (auto& c : scene->children()) parts.push_back(c.get());
  for (fh::GameObject* p : parts) p->setParent(nullptr, false);
  fh::GameObject::destroy(scene.get());
  return s_instance.get() != nullptr;
}
