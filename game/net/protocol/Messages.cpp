/*
 * Turns message fields into JSON keys and reads them back. A derived type runs its base's write or
 * read first, so Tag, and Code on server messages, share one object with its own keys. Writers and
 * readers are tied together only by the key text, so a key changed in one must change in the
 * other. Readers carry on after a bad field, since the FieldReader holds the error and readMessage
 * checks it at the end.
 */
#include "game/net/protocol/Messages.h"

void C2SAccountData::write(nlohmann::json& out) const {
  C2SBaseData::write(out);
  out["Account"] = Account;
  out["Password"] = Password;
}
void C2SAccountData::read(netjson::FieldReader& in) {
  C2SBaseData::read(in);
  in.text("Account", Account);
  in.text("Password", Password);
}

void C2SUserIdData::write(nlohmann::json& out) const {
  C2SBaseData::write(out);
  out["UserId"] = UserId;
}
void C2SUserIdData::read(netjson::FieldReader& in) {
  C2SBaseData::read(in);
  in.integer("UserId", UserId);
}

void C2S_EnterGameMode2::write(nlohmann::json& out) const {
  C2SBaseData::write(out);
  out["UserId"] = UserId;
  out["HeroId"] = HeroId;
}
void C2S_EnterGameMode2::read(netjson::FieldReader& in) {
  C2SBaseData::read(in);
  in.integer("UserId", UserId);
  in.integer("HeroId", HeroId);
}

// The same six keys as a relayed state.
void C2S_SubmitState::write(nlohmann::json& out) const {
  C2SBaseData::write(out);
  state().write(out);
}
void C2S_SubmitState::read(netjson::FieldReader& in) {
  C2SBaseData::read(in);
  // Starts from the current fields, so a key missing from the JSON keeps its present value when
  // setState copies all six back.
  BroadcastStateData s = state();
  s.read(in);
  setState(s);
}

// The braces fill BroadcastStateData in its declaration order, so swapping pos_x and pos_y there
// would swap their values here with no compile error.
BroadcastStateData C2S_SubmitState::state() const { return {UserId, action, pos_x, pos_y, pos_z, rotate_y}; }

void C2S_SubmitState::setState(const BroadcastStateData& s) {
  UserId = s.UserId;
  action = s.action;
  pos_x = s.pos_x;
  pos_y = s.pos_y;
  pos_z = s.pos_z;
  rotate_y = s.rotate_y;
}

void C2S_GetUserState::write(nlohmann::json& out) const {
  C2SBaseData::write(out);
  out["userId_list"] = userId_list;
}
void C2S_GetUserState::read(netjson::FieldReader& in) {
  C2SBaseData::read(in);
  in.integers("userId_list", userId_list);
}

void S2CUserData::write(nlohmann::json& out) const {
  S2CBaseData::write(out);
  out["UserId"] = UserId;
  out["zhanshiLevel"] = zhanshiLevel;
  out["fashiLevel"] = fashiLevel;
  out["huanshiLevel"] = huanshiLevel;
}
void S2CUserData::read(netjson::FieldReader& in) {
  S2CBaseData::read(in);
  in.integer("UserId", UserId);
  in.integer("zhanshiLevel", zhanshiLevel);
  in.integer("fashiLevel", fashiLevel);
  in.integer("huanshiLevel", huanshiLevel);
}

void S2C_Bag::write(nlohmann::json& out) const {
  S2CBaseData::write(out);
  out["data"] = data;
}
void S2C_Bag::read(netjson::FieldReader& in) {
  S2CBaseData::read(in);
  in.text("data", data);
}

void S2C_CanEnterGameMode2::write(nlohmann::json& out) const {
  S2CBaseData::write(out);
  out["allUserId"] = allUserId;
  out["allHeroId"] = allHeroId;
}
void S2C_CanEnterGameMode2::read(netjson::FieldReader& in) {
  S2CBaseData::read(in);
  in.integers("allUserId", allUserId);
  in.integers("allHeroId", allHeroId);
}

void BroadcastStateData::write(nlohmann::json& out) const {
  out["UserId"] = UserId;
  out["action"] = action;
  out["pos_x"] = pos_x;
  out["pos_y"] = pos_y;
  out["pos_z"] = pos_z;
  out["rotate_y"] = rotate_y;
}
// Takes whatever reader the caller has, so it serves both the flat object of C2S_SubmitState and
// one entry of a relayed list.
void BroadcastStateData::read(netjson::FieldReader& in) {
  in.integer("UserId", UserId);
  in.integer("action", action);
  in.number("pos_x", pos_x);
  in.number("pos_y", pos_y);
  in.number("pos_z", pos_z);
  in.number("rotate_y", rotate_y);
}

void S2C_BroadcastState::write(nlohmann::json& out) const {
  S2CBaseData::write(out);
  // Made an array up front so that an empty list is written as [] and not as null.
  nlohmann::json entries = nlohmann::json::array();
  for (const BroadcastStateData& d : list) {
    nlohmann::json e = nlohmann::json::object();
    d.write(e);
    entries.push_back(std::move(e));
  }
  out["list"] = std::move(entries);
}
void S2C_BroadcastState::read(netjson::FieldReader& in) {
  S2CBaseData::read(in);
  // The callback fills one entry from the same six keys that BroadcastStateData::write puts out.
  in.objects("list", list, [](netjson::FieldReader& r, BroadcastStateData& d) { d.read(r); });
}
