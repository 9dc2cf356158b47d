/*
 * Chooses the data directory: one set by the program comes first, then the environment, then a
 * folder under the working directory.
 */
#include "engine/core/paths.h"

#include <cstdlib>

namespace fh {

namespace {
std::filesystem::path& overrideDir() {
  static std::filesystem::path dir;
  return dir;
}
}  // namespace

std::filesystem::path dataDir() {
  if (!overrideDir().empty()) return overrideDir();
  // A variable that is set but empty counts as not set.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "fourheroes";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local/share/fourheroes";
  return std::filesystem::current_path() / "fourheroes-data";
}

void setDataDir(const std::filesystem::path& dir) { overrideDir() = dir; }

}  // namespace fh
