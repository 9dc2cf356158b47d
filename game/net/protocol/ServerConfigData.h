#pragma once
// One entry of the server list "/ServerConfig.json" (a JSON array of these objects, in display
// order), written by the game server and read by the login screen.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/net/protocol/NetJson.h"

struct ServerConfigData {
  int32_t id = 0;
  int32_t state = 0;  // 1 running smoothly, 2 full, 3 under maintenance
  std::string name;
  std::string url;    // host name of the game server; used instead of ip when not empty
  std::string ip;     // literal IPv4 or IPv6 address
  int32_t port = 0;

  void write(nlohmann::json& out) const;
  void read(netjson::FieldReader& in);
};

// The list as JSON text.
std::string serverListText(const std::vector<ServerConfigData>& list);
// Reads a list text. False, with what was wrong in error, unless it is a JSON array of such
// objects (the JSON null is no list either).
bool readServerList(const std::string& text, std::vector<ServerConfigData>& out, std::string& error);
