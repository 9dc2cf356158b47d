#pragma once
// The server list of the login screen, replaced by each successful fetch. One instance for the
// process, made on first use.
#include <string>
#include <vector>

#include "game/net/protocol/ServerConfigData.h"

class ServerConfigEntity {
public:
  std::vector<ServerConfigData> data_list;

  static ServerConfigEntity* getInstance();
  // Reads a fetched text into data_list; false (the list unchanged) when it is no such list.
  bool readList(const std::string& text, std::string& error);
};
