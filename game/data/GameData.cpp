/*
 * Loads and checks the tables, and fills the player profile only once they have passed.
 */
#include "game/data/GameData.h"

#include <vector>

#include "engine/core/log.h"
#include "game/data/TableContent.h"
#include "game/data/Tables.h"
#include "game/data/UserData.h"

bool loadGameTables(std::string& error) {
  std::vector<std::string> messages = loadAllTables();
  // Content is only judged on tables that loaded whole.
  if (messages.empty()) messages = checkTableContent();
  if (messages.empty()) return true;
  // Reached only on failure: a successful load leaves the caller's error text as it was, while a
  // failed one replaces it.
  error.clear();
  for (const std::string& m : messages) {
    if (!error.empty()) error += '\n';
    error += m;
  }
  fh::log().error("the game data cannot be used ({} table error(s)); not starting", messages.size());
  return false;
}

bool loadGameData(std::string& error) {
  if (!loadGameTables(error)) return false;
  UserData::getInstance()->init();
  return true;
}
