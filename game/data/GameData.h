#pragma once
// Start-up of the game data: the seventeen tables, then the player profile.
#include <string>

// Loads every table; when any table is unusable, returns false with every message joined by
// newlines in error (the game must not run on half its rules). The program calls this before it
// builds the start scene, whose application root then reads the profile, once.
bool loadGameTables(std::string& error);

// loadGameTables, then, when every table is usable, fills the profile from the store
// (UserData::init): for tools, benchmarks and tests that run without an application root. Needs
// the data folder set and, for the frame-rate setting to apply, the engine created.
bool loadGameData(std::string& error);
