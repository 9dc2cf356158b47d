/*
 * Converts protocol tags to their wire names and back through one table, so both directions agree.
 */
#include "game/net/protocol/CSParam.h"

namespace {
// Indexed by the tag's number, so entries must stay in NetTag order: value 3 gives
// "EnterGameMode2".
constexpr std::string_view kTagNames[CSParam::kNetTagCount] = {
    "Register",     "Login",          "Bag",       "EnterGameMode2", "ExitMatchGameMode2",
    "CanEnterGameMode2", "UserReady", "GameMode2Start", "SubmitState", "GetUserState",
    "BroadcastState", "LeaveRoom",    "EnterNextMap",
};
}  // namespace

std::string_view CSParam::tagName(NetTag tag) {
  const auto i = static_cast<int32_t>(tag);
  return i >= 0 && i < kNetTagCount ? kTagNames[i] : std::string_view();
}

std::optional<CSParam::NetTag> CSParam::tagFromName(std::string_view name) {
  for (int32_t i = 0; i < kNetTagCount; ++i)
    if (kTagNames[i] == name) return static_cast<NetTag>(i);
  return std::nullopt;
}
