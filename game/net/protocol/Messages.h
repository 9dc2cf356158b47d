#pragma once
// Every message between the game and its game server, one definition for both sides. A message
// is one compact JSON object; its keys are the field names exactly as written here. Reading
// accepts any key order, ignores unknown keys and leaves missing keys at their defaults (see
// netjson::FieldReader); a default-constructed message already carries its own Tag.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/net/protocol/CSParam.h"
#include "game/net/protocol/NetJson.h"

// Base of every client message.
struct C2SBaseData {
  std::string Tag;

  C2SBaseData() = default;
  explicit C2SBaseData(CSParam::NetTag tag) : Tag(CSParam::tagName(tag)) {}
  virtual ~C2SBaseData() = default;
  virtual void write(nlohmann::json& out) const { out["Tag"] = Tag; }
  virtual void read(netjson::FieldReader& in) { in.text("Tag", Tag); }
};

// Base of every server message.
struct S2CBaseData {
  std::string Tag;
  int32_t Code = 0;  // a CSParam::CodeType

  S2CBaseData() = default;
  explicit S2CBaseData(CSParam::NetTag tag, CSParam::CodeType code = CSParam::CodeType::Ok)
      : Tag(CSParam::tagName(tag)), Code(static_cast<int32_t>(code)) {}
  virtual ~S2CBaseData() = default;
  virtual void write(nlohmann::json& out) const {
    out["Tag"] = Tag;
    out["Code"] = Code;
  }
  virtual void read(netjson::FieldReader& in) {
    in.text("Tag", Tag);
    in.integer("Code", Code);
  }
};

// One hero's relayed state.
struct BroadcastStateData {
  int32_t UserId = 0;
  int32_t action = 0;  // a HeroAction
  float pos_x = 0.0f;
  float pos_y = 0.0f;
  float pos_z = 0.0f;
  float rotate_y = 0.0f;  // degrees about the vertical axis

  void write(nlohmann::json& out) const;
  void read(netjson::FieldReader& in);
};

// ---- client messages -------------------------------------------------------------------------

// C2S_Register and C2S_Login: an account and its password (the login code).
struct C2SAccountData : C2SBaseData {
  std::string Account;
  std::string Password;
  using C2SBaseData::C2SBaseData;
  void write(nlohmann::json& out) const override;
  void read(netjson::FieldReader& in) override;
};
struct C2S_Register : C2SAccountData {
  C2S_Register() : C2SAccountData(CSParam::NetTag::Register) {}
};
struct C2S_Login : C2SAccountData {
  C2S_Login() : C2SAccountData(CSParam::NetTag::Login) {}
};

// The messages whose only field is the sender's UserId.
struct C2SUserIdData : C2SBaseData {
  int32_t UserId = 0;
  using C2SBaseData::C2SBaseData;
  void write(nlohmann::json& out) const override;
  void read(netjson::FieldReader& in) override;
};
struct C2S_Bag : C2SUserIdData {
  C2S_Bag() : C2SUserIdData(CSParam::NetTag::Bag) {}
};
struct C2S_ExitMatchGameMode2 : C2SUserIdData {
  C2S_ExitMatchGameMode2() : C2SUserIdData(CSParam::NetTag::ExitMatchGameMode2) {}
};
struct C2S_UserReady : C2SUserIdData {
  C2S_UserReady() : C2SUserIdData(CSParam::NetTag::UserReady) {}
};
struct C2S_LeaveRoom : C2SUserIdData {
  C2S_LeaveRoom() : C2SUserIdData(CSParam::NetTag::LeaveRoom) {}
};
struct C2S_EnterNextMap : C2SUserIdData {
  C2S_EnterNextMap() : C2SUserIdData(CSParam::NetTag::EnterNextMap) {}
};

struct C2S_EnterGameMode2 : C2SBaseData {
  int32_t UserId = 0;
  int32_t HeroId = 1;
  C2S_EnterGameMode2() : C2SBaseData(CSParam::NetTag::EnterGameMode2) {}
  void write(nlohmann::json& out) const override;
  void read(netjson::FieldReader& in) override;
};

struct C2S_SubmitState : C2SBaseData {
  int32_t UserId = 0;
  int32_t action = 0;  // a HeroAction
  float pos_x = 0.0f;
  float pos_y = 0.0f;
  float pos_z = 0.0f;
  float rotate_y = 0.0f;  // degrees about the vertical axis
  C2S_SubmitState() : C2SBaseData(CSParam::NetTag::SubmitState) {}
  void write(nlohmann::json& out) const override;
  void read(netjson::FieldReader& in) override;
  // The six fields as the state the server relays, and back.
  BroadcastStateData state() const;
  void setState(const BroadcastStateData& s);
};

struct C2S_GetUserState : C2SBaseData {
  std::vector<int32_t> userId_list;
  C2S_GetUserState() : C2SBaseData(CSParam::NetTag::GetUserState) {}
  void write(nlohmann::json& out) const override;
  void read(netjson::FieldReader& in) override;
};

// ---- server messages -------------------------------------------------------------------------

// S2C_Register and S2C_Login: the account's user id; the three levels are not used by the game.
struct S2CUserData : S2CBaseData {
  int32_t UserId = 0;
  int32_t zhanshiLevel = 0;
  int32_t fashiLevel = 0;
  int32_t huanshiLevel = 0;
  using S2CBaseData::S2CBaseData;
  void write(nlohmann::json& out) const override;
  void read(netjson::FieldReader& in) override;
};
struct S2C_Register : S2CUserData {
  S2C_Register() : S2CUserData(CSParam::NetTag::Register) {}
};
struct S2C_Login : S2CUserData {
  S2C_Login() : S2CUserData(CSParam::NetTag::Login) {}
};

struct S2C_Bag : S2CBaseData {
  std::string data;
  S2C_Bag() : S2CBaseData(CSParam::NetTag::Bag) {}
  void write(nlohmann::json& out) const override;
  void read(netjson::FieldReader& in) override;
};

struct S2C_EnterGameMode2 : S2CBaseData {
  S2C_EnterGameMode2() : S2CBaseData(CSParam::NetTag::EnterGameMode2) {}
};

struct S2C_CanEnterGameMode2 : S2CBaseData {
  std::vector<int32_t> allUserId;  // pairwise with allHeroId
  std::vector<int32_t> allHeroId;
  S2C_CanEnterGameMode2() : S2CBaseData(CSParam::NetTag::CanEnterGameMode2) {}
  void write(nlohmann::json& out) const override;
  void read(netjson::FieldReader& in) override;
};

struct S2C_GameMode2Start : S2CBaseData {
  S2C_GameMode2Start() : S2CBaseData(CSParam::NetTag::GameMode2Start) {}
};

struct S2C_EnterNextMap : S2CBaseData {
  S2C_EnterNextMap() : S2CBaseData(CSParam::NetTag::EnterNextMap) {}
};

struct S2C_BroadcastState : S2CBaseData {
  using BroadcastStateData = ::BroadcastStateData;
  std::vector<BroadcastStateData> list;
  S2C_BroadcastState() : S2CBaseData(CSParam::NetTag::BroadcastState) {}
  void write(nlohmann::json& out) const override;
  void read(netjson::FieldReader& in) override;
};

// Same shape as S2C_BroadcastState; the game reads it as one.
struct S2C_GetUserState : S2C_BroadcastState {
  S2C_GetUserState() { Tag = CSParam::tagName(CSParam::NetTag::GetUserState); }
};

// ---- text ------------------------------------------------------------------------------------

// The compact JSON text of a message.
template <class Message>
std::string messageText(const Message& message) {
  nlohmann::json j = nlohmann::json::object();
  message.write(j);
  return netjson::writeCompact(j);
}

// Reads a parsed JSON value as a message. False, with what was wrong in error, when the value is
// not an object or a field has the wrong type.
template <class Message>
bool readMessage(const nlohmann::json& value, Message& out, std::string& error) {
  if (!value.is_object()) {
    error = std::string("not a JSON object but ") + value.type_name();
    return false;
  }
  netjson::FieldReader in(value);
  out.read(in);
  if (!in.ok()) {
    error = in.error();
    return false;
  }
  return true;
}

// Parses and reads a message text in one go.
template <class Message>
bool readMessageText(std::string_view text, Message& out, std::string& error) {
  nlohmann::json value;
  return netjson::parseMessageJson(text, value, error) && readMessage(value, out, error);
}
