#pragma once
// Start-up of the game data: the seventeen tables, then the player profile.
#include <string>

// Loads every table; when any table is unusable, returns false with every message joined by
// newlines in error and leaves the profile alone (the game must not run on half its rules).
// Otherwise fills the profile from the store (UserData::init) and returns true. Needs the data
// folder set and, for the frame-rate setting to apply, the engine created.
bool loadGameData(std::string& error);
