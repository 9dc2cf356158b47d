#include "app/run.h"

#include <cstdio>

#include "app/autoplay/Autoplay.h"
#include "app/demo/DemoScene.h"
#include "app/script/ScriptRunner.h"
#include "app/showcase/ShowcaseScene.h"
#include "app/showcase/UiShowcase.h"
#include "engine/audio/Audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/paths.h"
#include "engine/platform/SdlGlPlatform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"
#include "game/battle/BattleStart.h"
#include "game/battle/GameScript.h"
#include "game/common/AtlasUtil.h"
#include "game/common/AudioScript.h"
#include "game/common/RandomUtil.h"
#include "game/data/GameData.h"
#include "game/net/NetSettings.h"
#include "game/shell/Consts.h"
#include "game/shell/Global.h"

namespace fh::app {

int run(const Options& options) {
  if (!options.dataDir.empty()) {
    setDataDir(options.dataDir);
    KeyValueStore::resetShared();
    CredentialStore::resetShared();
  }

  Engine::Options eo;
  eo.fixedDt = options.fixedDt;
  // Paced to the target frame rate on the measured clock (and only without vsync): a fixed-time run
  // is a test or a recording and goes as fast as it can. The online mode keeps real time even
  // headless: the server's clock and the heartbeat, the state submissions and the time-outs are in
  // real seconds.
  const bool measuredClock = options.fixedDt <= 0;
  eo.pace = !options.online.empty() || (!options.headless && measuredClock);
  Engine engine(eo);
  if (options.seed) {
    // The draws follow the game clock from a start fixed by the seed: with --fixed-dt a run repeats.
    const int64_t start = static_cast<int64_t>(*options.seed) * 100000;
    RandomUtil::setClock([start] { return start + static_cast<int64_t>(Engine::current().time() * 1000.0); });
  }

  // Headless runs keep the size too, so that layout code sees the same screen.
  Screen::setSize(options.windowWidth, options.windowHeight);
  Screen::setSafeAreaTop(options.safeAreaTop);
  if (!options.headless) {
    SdlGlPlatform::Config pc;
    pc.width = options.windowWidth;
    pc.height = options.windowHeight;
    pc.gles = options.gles;
    pc.vsync = measuredClock;
    // A phone game stops in the background; scripted, bot and fixed-time runs never wait.
    pc.pauseInBackground = measuredClock && options.script.empty() && !options.autoplay;
    std::string error;
    auto platform = SdlGlPlatform::create(engine, pc, error);
    if (!platform) {
      log().error("no window: {}", error);
      std::fprintf(stderr, "fourheroes: %s (use --headless to run without a window)\n", error.c_str());
      return 1;
    }
    platform->setFinishEachFrame(options.stats);
    engine.setPlatform(std::move(platform));
    // The audio device is opened now rather than in the first frame: probing it can take 0.1 s.
    engine.service<Audio>().backend();
  }

  // The game's rules: without complete tables the game does not start. The player's profile is read
  // by the application root of the start scene.
  std::string dataError;
  if (!loadGameTables(dataError)) {
    std::fprintf(stderr, "fourheroes: cannot start: %s\n", dataError.c_str());
    return 1;
  }

  GameScript::debugKeysEnabled = options.debugKeys;
  // As shipped the debug gesture is off; this run only.
  if (options.debugPanel) Consts::isCanDebug = true;
  if (!options.online.empty()) {
    NetSettings::serverListHost = options.online;
    NetSettings::isOnline = true;
  }
  if (options.battleHero > 0) {
    // The start scene without the menus, then the start of a one-player battle as the menu's stage
    // mode makes it; closing the result brings the menu up as after any battle.
    std::string battleError;
    if (!Global::buildStartScene(false)) battleError = std::string("cannot build the start scene ") + Global::kStartScenePath;
    else AudioScript::play("Audios/battle_begin");
    if (battleError.empty()) BattleStart::startSingle(options.battleHero, battleError);
    if (!battleError.empty()) {
      log().error("--battle: {}", battleError);
      std::fprintf(stderr, "fourheroes: --battle: %s\n", battleError.c_str());
      return 1;
    }
    if (options.battleLevel > 1 && !BattleStart::moveToLevel(options.battleLevel, battleError)) {
      log().error("--level: {}", battleError);
      std::fprintf(stderr, "fourheroes: --level: %s\n", battleError.c_str());
      return 1;
    }
  } else if (options.showcase == "scene") {
    if (!buildShowcaseScene()) {
      log().error("could not build the showcase scene {}", kShowcaseScenePath);
      return 1;
    }
  } else if (options.showcase == "ui") {
    if (!buildUiShowcase()) {
      log().error("could not build the UI showcase {}", kUiShowcasePath);
      return 1;
    }
  } else if (options.showcase == "demo") {
    if (!buildDemoScene()) {
      log().error("could not build the demo scene {}", kDemoScenePath);
      return 1;
    }
  } else if (!Global::buildStartScene()) {
    log().error("could not build the start scene {}", Global::kStartScenePath);
    return 1;
  }

  std::shared_ptr<ScriptRunner> script;
  if (!options.script.empty()) {
    script = startScriptFile(engine, options.script);  // a parse error is printed as FILE:LINE: ...
    if (!script) return ScriptRunner::kParseError;
  }

  std::shared_ptr<Autoplay> bot;
  if (options.autoplay) bot = Autoplay::start(engine, options.seed.value_or(0));

  if (!options.screenshots.empty()) {
    // Frame listeners run after the frame is drawn and before it is shown.
    engine.addFrameListener([shots = options.screenshots](Engine& e) {
      for (auto& [frame, file] : shots)
        if (e.frameCount() == frame && !e.service<Renderer>().requestScreenshot(file)) e.setExitCode(1);
    });
  }
  if (!options.headless) {
    // Start-up does what the first frames would otherwise do the first time: every atlas is loaded
    // (its texels wait for the first texture made of it), and the first picture is drawn and shown
    // once (its textures, shader programs, meshes and glyphs made, and the driver done with them)
    // before frame 1 begins.
    AtlasUtil::loadAll();
    if (auto* renderer = engine.findService<Renderer>(); renderer && renderer->ready()) {
      renderer->step(engine, 0);
      engine.platform().present(engine);
    }
  }
  engine.stats().enabled = options.stats;
  engine.run(options.frames);
  if (options.stats) {
    std::fputs(engine.stats().summary().c_str(), stdout);
    if (auto* r = engine.findService<Renderer>(); r && r->ready()) {
      auto& s = r->lastFrameStats();
      std::printf("render: draw_calls=%d triangles=%d particles=%d meshes=%zu\n", s.drawCalls, s.triangles, s.particles,
                  r->cachedMeshCount());
    }
  }
  if (script && !script->finished()) return script->stopUnfinished(engine);
  if (bot && !bot->finished()) return bot->stopUnfinished(engine);
  return engine.exitCode();
}

}  // namespace fh::app
