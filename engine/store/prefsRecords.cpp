/*
 * Searches raw bytes for a key directly followed by its "text" tag, then reads the record header
 * backwards from there to learn the value's length and zero it in place. The size of bytes stays
 * the same.
 */
#include "engine/store/prefsRecords.h"

#include <algorithm>
#include <cstddef>

namespace fh {

std::optional<std::string> wipeTextRecords(std::string& bytes, const std::string& key) {
  const std::string body = key + "text";
  // SQLite's serial type for text of n bytes is 13 + 2n: a 5-byte key gives 23, the tag gives 21.
  const unsigned keyType = 13 + 2 * static_cast<unsigned>(key.size());
  std::optional<std::string> found;
  if (keyType > 127) return found;
  for (size_t at = bytes.find(body); at != std::string::npos; at = bytes.find(body, at + 1)) {
    // Before the start of the buffer this yields 0x100, which equals no real byte.
    auto byte = [&](size_t back) { return at >= back ? static_cast<unsigned char>(bytes[at - back]) : 0x100u; };
    unsigned valueType = 0;
    size_t headerBytes = 0;
    if (byte(1) < 0x80 && byte(2) == 21 && byte(3) == keyType && byte(4) == 4) {
      valueType = byte(1);  // one-byte varint
      headerBytes = 4;
    } else if (byte(2) >= 0x80 && byte(2) < 0x100 && byte(1) < 0x80 && byte(3) == 21 && byte(4) == keyType &&
               byte(5) == 5) {
      // Bytes 0x81 0x03 give 128 + 3 = 131, a value of 59 bytes.
      valueType = ((byte(2) & 0x7f) << 7) | byte(1);  // two-byte varint
      headerBytes = 5;
    }
    if (!headerBytes || valueType < 13 || valueType % 2 == 0) continue;
    const size_t length = (valueType - 13) / 2;
    const size_t start = at + body.size();
    if (start + length > bytes.size()) continue;  // runs onto an overflow page: not this record
    found = bytes.substr(start, length);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(start),
              bytes.begin() + static_cast<std::ptrdiff_t>(start + length), '\0');
  }
  return found;
}

}  // namespace fh
