#pragma once
// Where the player's save lives: $XDG_DATA_HOME/fourheroes (or ~/.local/share/fourheroes),
// unless the program was started with --data-dir.
#include <filesystem>

namespace fh {

std::filesystem::path dataDir();
void setDataDir(const std::filesystem::path& dir);  // empty: back to the default

}  // namespace fh
