/*
 * Prepares peer messages and the server's name for log lines.
 */
#include "game/net/NetLog.h"

#include "game/net/Socket_C.h"
#include "game/net/protocol/NetJson.h"

std::string NetLog::shown(const std::string& text) {
  if (text.size() <= kMaxShownBytes) return netjson::maskPasswords(text);
  // Cut at a character boundary, so that the line stays valid UTF-8.
  size_t cut = kMaxShownBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  // If a three-byte character starts at byte 2046, cut steps from 2048 back to 2046, and the
  // character is dropped whole.
  return netjson::maskPasswords(text.substr(0, cut)) + "…（共" + std::to_string(text.size()) + "字节）";
}

std::string NetLog::serverName() {
  Socket_C* socket = Socket_C::s_Socket_C.get();
  if (!socket) return "";
  return (socket->m_yuming.empty() ? socket->m_ipAddress : socket->m_yuming) + "  " +
         std::to_string(socket->m_ipPort);
}
