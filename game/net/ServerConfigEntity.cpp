/*
 * Keeps the fetched server list in a function-local static and delegates its parsing.
 */
#include "game/net/ServerConfigEntity.h"

ServerConfigEntity* ServerConfigEntity::getInstance() {
  static ServerConfigEntity instance;
  return &instance;
}

bool ServerConfigEntity::readList(const std::string& text, std::string& error) {
  return readServerList(text, data_list, error);
}
