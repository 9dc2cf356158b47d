#pragma once
// The save and the login secrets are the player's alone: the data folder is made owner-only
// (0700) when it is created, and the files in it are owner-only (0600).
#include <filesystem>
#include <string>

namespace fh {

// Creates dir (and missing parents) when it does not exist, dir itself owner-only. An existing
// folder is left as it is. False with the reason in error when it cannot be made.
bool createOwnerOnlyFolder(const std::filesystem::path& dir, std::string& error);

// Makes an existing file of this user owner-only (read and write); others' files and missing
// ones are left alone.
void makeOwnerOnly(const std::filesystem::path& file);

}  // namespace fh
