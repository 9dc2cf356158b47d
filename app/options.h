#pragma once
// Command-line options of the desktop build (developer options; none changes the default game).
#include <optional>
#include <string>
#include <vector>

namespace fh::app {

struct Options {
  bool headless = false;
  long frames = 0;            // 0: run until quit
  float fixedDt = 0;          // 0: measured frame time
  std::optional<unsigned> seed;
  std::string dataDir;
  bool stats = false;
  int windowWidth = 540, windowHeight = 1170;
  std::vector<std::pair<long, std::string>> screenshots;  // frame, file
  std::string script;
  int safeAreaTop = 0;
  int battleHero = 0;
  int battleLevel = 1;        // --level: the battle starts on this level of theme 1
  bool autoplay = false;      // the bot plays the battle through pointer input
  bool debugKeys = false;     // the battle's developer keys Q, W, Up, Down
  bool debugPanel = false;    // the hidden swipe opens the debug panel (Consts::isCanDebug)
  std::string showcase;       // "" none, "scene", "ui"
  std::string online;         // --online URL: host of the server list; "" plays offline
  bool help = false;
};

// Parses argv; on a bad option returns none after writing the message to `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

}  // namespace fh::app
