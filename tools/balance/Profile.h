#pragma once
// Player profiles for balance runs, written through the game's own profile code into a data
// folder, exactly as playing would leave them.
#include <filesystem>
#include <string>

namespace fh::balance {

enum class ProfileKind {
  Fresh,    // a first start: level 1, default gear, skill level 1
  Veteran,  // player level 20, the hero's best weapon and skin on sale bought and worn, skill level 3
};

// "fresh" / "veteran"; false for any other name.
bool parseProfileKind(const std::string& name, ProfileKind& out);
const char* profileName(ProfileKind kind);

// Writes the profile for that hero into dir (created; must be empty or new). False with a message
// when the tables cannot be read.
bool prepareProfile(const std::filesystem::path& dir, int heroId, ProfileKind kind, std::string& error);

}  // namespace fh::balance
