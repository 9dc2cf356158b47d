#pragma once
// The two enumerations of the game server protocol. On the wire a tag is its value's name as text
// ("Login"); a server reply's Code is one of CodeType.
#include <cstdint>
#include <optional>
#include <string_view>

class CSParam {
public:
  enum class NetTag : int32_t {
    Register = 0,
    Login = 1,
    Bag = 2,
    EnterGameMode2 = 3,
    ExitMatchGameMode2 = 4,
    CanEnterGameMode2 = 5,
    UserReady = 6,
    GameMode2Start = 7,
    SubmitState = 8,
    GetUserState = 9,
    BroadcastState = 10,
    LeaveRoom = 11,
    EnterNextMap = 12,
  };
  static constexpr int kNetTagCount = 13;

  enum class CodeType : int32_t {
    Ok = 0,
    LoginFail = 1,
    RegisterFail_Exist = 2,
    ParamError = 3,
    ServerError = 4,
  };

  // The wire name of a tag ("EnterNextMap"); "" for a value outside the enumeration.
  static std::string_view tagName(NetTag tag);
  // The tag with that exact wire name; none for any other text.
  static std::optional<NetTag> tagFromName(std::string_view name);
};
