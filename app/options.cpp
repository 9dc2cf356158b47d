/*
 * Turns the command line into an Options value, or into one error message. parseOptions walks the
 * arguments once, left to right, and stops at the first bad one; an option with a value takes the
 * next argument through a shared helper, and toLong and toFloat do the number reading. Rules that
 * tie two options together are checked after the walk, so the order in which they are typed does
 * not matter. The caller prints the message and the usage text.
 */
#include "app/options.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace fh::app {

namespace {
// Reads the whole of s as a decimal number. errno is cleared first because strtol sets it on
// overflow but does not reset it on success, and *end must be the terminator: "12ab" stops at 'a'
// and is refused. out is written on success alone, so a caller's default survives a failure.
bool toLong(const std::string& s, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno || *end) return false;
  out = v;
  return true;
}
// Works as toLong does, for a float. strtof also reads "inf" and "nan", so the caller's range
// check has to turn those away.
bool toFloat(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(s.c_str(), &end);
  if (errno || *end) return false;
  out = v;
  return true;
}
}  // namespace

std::string usage() {
  return "usage: fourheroes [options]\n"
         "  --headless             no window, no audio device\n"
         "  --frames N             quit after N frames\n"
         "  --fixed-dt SECONDS     advance every frame by exactly this much game time\n"
         "  --seed N               seed for the program's own random draws (0 to 4294967295)\n"
         "  --data-dir DIR         where the save lives (default $XDG_DATA_HOME/fourheroes)\n"
         "  --stats                print a frame-time summary at exit\n"
         "  --window WxH           window size in pixels (default 540x1170)\n"
         "  --screenshot FRAME:FILE  write a PNG of that frame (repeatable)\n"
         "  --script FILE          scripted input and checks\n"
         "  --safe-area TOP_PX     emulate a screen notch of that height\n"
         "  --battle HERO_ID       skip the menus and start a battle with that hero\n"
         "  --level N              with --battle: start on level N of theme 1 (developer shortcut)\n"
         "  --autoplay             with --battle: a bot plays the battle through the joystick and buttons\n"
         "  --debug-keys           the battle's developer keys: Q kills, W invulnerable, Up/Down speed\n"
         "  --debug-panel          a swipe to the right high on the screen opens the debug panel\n"
         "  --online URL           the two-player mode against the game server whose list is at URL\n"
         "                         (http://HOST:PORT; the list is URL/ServerConfig.json): shows the login screen\n"
         "  --showcase [ui|demo]   the renderer's showcase, the UI's, or the headless engine demo\n"
         "  --help                 this text\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves i onto it, so the loop's own ++i then goes
    // past it. a stays bound to the option's name, which keeps the message right. The value is
    // taken as it is, even when it starts with "--".
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--stats") o.stats = true;
    else if (a == "--debug-keys") o.debugKeys = true;
    else if (a == "--debug-panel") o.debugPanel = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      // 0 is accepted and means the same as leaving the option out: run until quit.
      if (!toLong(v, o.frames) || o.frames < 0) { error = "--frames needs a whole number of frames, got '" + v + "'"; return std::nullopt; }
    } else if (a == "--fixed-dt") {
      if (!value(v)) return std::nullopt;
      // Written as !(x > 0) because a comparison with NaN is false, so "nan" is refused too; "inf"
      // fails the upper bound. Zero is refused because in Options it stands for the measured
      // clock.
      if (!toFloat(v, o.fixedDt) || !(o.fixedDt > 0) || o.fixedDt > 1) { error = "--fixed-dt needs seconds between 0 and 1, got '" + v + "'"; return std::nullopt; }
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      long s;
      // The range is checked on the long, before the cast to unsigned would wrap a negative number
      // such as -1.
      if (!toLong(v, s) || s < 0 || s > static_cast<long>(UINT32_MAX)) {
        error = "--seed needs a whole number from 0 to 4294967295, got '" + v + "'";
        return std::nullopt;
      }
      o.seed = static_cast<unsigned>(s);
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
      // An empty folder would quietly mean the player's own save.
      if (o.dataDir.empty()) { error = "--data-dir needs a folder, got an empty one"; return std::nullopt; }
    } else if (a == "--window") {
      if (!value(v)) return std::nullopt;
      auto x = v.find('x');
      long w, h;
      // "540x1170" has its x at index 3, which gives "540" and "1170". The tests run left to
      // right: w and h are compared after both were read, and substr is called after x was found.
      // The limits also keep the casts to int below in range.
      if (x == std::string::npos || !toLong(v.substr(0, x), w) || !toLong(v.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
        error = "--window needs WIDTHxHEIGHT in pixels, got '" + v + "'";
        return std::nullopt;
      }
      o.windowWidth = static_cast<int>(w);
      o.windowHeight = static_cast<int>(h);
    } else if (a == "--screenshot") {
      if (!value(v)) return std::nullopt;
      auto c = v.find(':');
      long f;
      // The first colon splits the value, so the file name may hold more of them: "30:a:b.png" is
      // frame 30 and file "a:b.png". Frames count from 1, and c + 1 >= v.size() catches a missing
      // file name.
      if (c == std::string::npos || !toLong(v.substr(0, c), f) || f < 1 || c + 1 >= v.size()) {
        error = "--screenshot needs FRAME:FILE, got '" + v + "'";
        return std::nullopt;
      }
      o.screenshots.emplace_back(f, v.substr(c + 1));
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
    } else if (a == "--safe-area") {
      if (!value(v)) return std::nullopt;
      long t;
      if (!toLong(v, t) || t < 0 || t > 1000) { error = "--safe-area needs a height in pixels, got '" + v + "'"; return std::nullopt; }
      o.safeAreaTop = static_cast<int>(t);
    } else if (a == "--battle") {
      if (!value(v)) return std::nullopt;
      long h;
      // 0 is refused because battleHero 0 means no battle was asked for; the upper bound keeps the
      // cast to int exact.
      if (!toLong(v, h) || h < 1 || h > INT_MAX) {
        error = "--battle needs a hero id from 1 to 2147483647, got '" + v + "'";
        return std::nullopt;
      }
      o.battleHero = static_cast<int>(h);
    } else if (a == "--level") {
      if (!value(v)) return std::nullopt;
      long l;
      if (!toLong(v, l) || l < 1 || l > 1000) { error = "--level needs a level number from 1, got '" + v + "'"; return std::nullopt; }
      o.battleLevel = static_cast<int>(l);
    } else if (a == "--online") {
      if (!value(v)) return std::nullopt;
      while (!v.empty() && v.back() == '/') v.pop_back();
      if ((v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) || v.find('/', v.find("//") + 2) != std::string::npos) {
        error = "--online needs the server list's host as http://HOST:PORT, got '" + v + "'";
        return std::nullopt;
      }
      o.online = v;
    } else if (a == "--showcase") {
      o.showcase = "scene";
      // The value is optional: the next argument is taken unless it starts with "--". So
      // "--showcase --stats" shows the scene and leaves --stats to the next round.
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.showcase = args[++i];
      if (o.showcase != "scene" && o.showcase != "ui" && o.showcase != "demo") {
        error = "--showcase shows the renderer's scene (no value), ui or demo, got '" + o.showcase + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  // 1 is the default level, so any other value means that --level was given.
  if (o.battleLevel != 1 && o.battleHero == 0) {
    error = "--level needs --battle HERO_ID";
    return std::nullopt;
  }
  if (o.autoplay && o.battleHero == 0) {
    error = "--autoplay needs --battle HERO_ID";
    return std::nullopt;
  }
  if (o.autoplay && !o.script.empty()) {
    error = "--autoplay and --script both want the input: use one";
    return std::nullopt;
  }
  return o;
}

}  // namespace fh::app
