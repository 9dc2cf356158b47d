/*
 * Splits incoming bytes at each terminator, carrying an unfinished run in tail_ to the next call,
 * and adds the terminator to outgoing text.
 */
#include "game/net/protocol/MessageFramer.h"

#include <cstring>

namespace netframe {

bool MessageFramer::append(const char* data, size_t size, std::vector<std::string>& out) {
  const char* p = data;
  const char* end = data + size;
  while (p < end) {
    const char* flag = static_cast<const char*>(std::memchr(p, kPackEndFlag, static_cast<size_t>(end - p)));
    const size_t run = static_cast<size_t>((flag ? flag : end) - p);
    // Checked before the copy, so tail_ never exceeds max_; a message of exactly max_ bytes
    // passes, its terminator not counted.
    if (tail_.size() + run > max_) {
      tail_.clear();
      return false;
    }
    tail_.append(p, run);
    if (!flag) break;
    out.push_back(std::move(tail_));
    tail_.clear();
    p = flag + 1;
  }
  return true;
}

std::string frame(const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + 1);
  bytes += text;
  bytes += kPackEndFlag;
  return bytes;
}

}  // namespace netframe
