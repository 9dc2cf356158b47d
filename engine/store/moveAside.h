#pragma once
// Moving an unusable save file out of the way without deleting it.
#include <filesystem>
#include <initializer_list>
#include <string>

namespace fh {

// Renames file to file + ".corrupt-YYYYMMDD-HHMMSS" (local time; "-2", "-3"... when that name is
// taken), and each existing file + suffix (for example "-wal") to the new name + suffix. Returns
// the new path, or an empty path with the reason in error when the main file could not be moved.
std::filesystem::path moveFileAside(const std::filesystem::path& file,
                                    std::initializer_list<const char*> companionSuffixes, std::string& error);

}  // namespace fh
