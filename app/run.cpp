#include "app/run.h"

#include <cstdio>

#include "app/autoplay/Autoplay.h"
#include "app/battle/BattleStart.h"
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
#include "game/battle/GameScript.h"
#include "game/common/AtlasUtil.h"
#include "game/common/RandomUtil.h"
#include "game/data/GameData.h"
#include "game/data/MapLevelEntity.h"
#include "game/shell/Global.h"

namespace fh::app {

namespace {

// --level N: the battle just built on level 1 is moved to level N before its first frame. Level 1
// goes before any of its objects started (nothing of it registers, nothing is recorded), and the
// level is loaded as a battle's first map is: no transition.
bool moveBattleToLevel(int level, std::string& error) {
  GameScript* game = GameScript::s_instance.get();
  if (!game) {
    error = "no battle to move";
    return false;
  }
  const std::string path = "Prefabs/maps/map1/Scence" + std::to_string(level);
  if (!MapLevelEntity::getInstance()->getDataById(1, level)) {
    error = "level " + std::to_string(level) + " has no row for theme 1 in datas/mapLevel";
    return false;
  }
  if (!Prefab::load(path)) {
    error = "level " + std::to_string(level) + " has no usable map template " + path;
    return false;
  }
  if (GameObject* first = game->curMapObj.get()) {
    first->setActive(false);  // inactive: its enemies never start, so they never enlist
    GameObject::destroy(first);
  }
  game->curMapObj = {};
  game->curEnemyParentTrans = {};
  game->loadMap(1, level);
  return true;
}

}  // namespace

int run(const Options& options) {
  if (!options.dataDir.empty()) {
    setDataDir(options.dataDir);
    KeyValueStore::resetShared();
    CredentialStore::resetShared();
  }

  Engine::Options eo;
  eo.fixedDt = options.fixedDt;
  eo.pace = !options.headless;  // only used when the window has no vsync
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

  // The game's rules and the player's profile: without complete tables the game does not start.
  std::string dataError;
  if (!loadGameData(dataError)) {
    std::fprintf(stderr, "fourheroes: cannot start: %s\n", dataError.c_str());
    return 1;
  }

  GameScript::debugKeysEnabled = options.debugKeys;
  if (options.battleHero > 0) {
    std::string battleError;
    if (!buildBattle(options.battleHero, battleError)) {
      log().error("--battle: {}", battleError);
      std::fprintf(stderr, "fourheroes: --battle: %s\n", battleError.c_str());
      return 1;
    }
    if (options.battleLevel > 1 && !moveBattleToLevel(options.battleLevel, battleError)) {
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
    // Start-up does what the first frames would otherwise do the first time: every atlas is loaded,
    // and the first picture is drawn and shown once (its textures, shader programs, meshes and
    // glyphs made, and the driver done with them) before frame 1 begins.
    AtlasUtil::loadAll();
    if (auto* renderer = engine.findService<Renderer>(); renderer && renderer->ready()) {
      renderer->step(engine, 0);
      engine.platform().present(engine);
    }
  }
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
