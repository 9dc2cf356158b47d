/*
 * Turns the server list into JSON text and back, using the same six keys in both directions.
 * serverListText writes the entries in the order of the vector. readServerList collects them in a
 * local list and hands it over after the last one has been read, so a text that fails leaves out
 * as it was.
 */
#include "game/net/protocol/ServerConfigData.h"

void ServerConfigData::write(nlohmann::json& out) const {
  out["id"] = id;
  out["state"] = state;
  out["name"] = name;
  out["url"] = url;
  out["ip"] = ip;
  out["port"] = port;
}

void ServerConfigData::read(netjson::FieldReader& in) {
  in.integer("id", id);
  in.integer("state", state);
  in.text("name", name);
  in.text("url", url);
  in.text("ip", ip);
  in.integer("port", port);
}

std::string serverListText(const std::vector<ServerConfigData>& list) {
  nlohmann::json array = nlohmann::json::array();
  for (const ServerConfigData& s : list) {
    nlohmann::json e = nlohmann::json::object();
    s.write(e);
    array.push_back(std::move(e));
  }
  return netjson::writeCompact(array);
}

bool readServerList(const std::string& text, std::vector<ServerConfigData>& out, std::string& error) {
  nlohmann::json value;
  if (!netjson::parseMessageJson(text, value, error)) return false;
  // Checked before the wrapping below, so that the error names the type found at the top level,
  // such as null or object.
  if (!value.is_array()) {
    error = std::string("not a JSON array but ") + value.type_name();
    return false;
  }
  // The array is read as the only member of an object, so that its entries get the same checks.
  nlohmann::json holder = nlohmann::json::object();
  holder["list"] = std::move(value);
  netjson::FieldReader in(holder);
  std::vector<ServerConfigData> list;
  in.objects("list", list, [](netjson::FieldReader& r, ServerConfigData& d) { d.read(r); });
  if (!in.ok()) {
    error = in.error();
    return false;
  }
  out = std::move(list);
  return true;
}
