/*
 * Takes a non-blocking exclusive flock on a file in the data folder and hands it out as a
 * shared_ptr. acquire() first looks in a process-wide map, so later callers on the same folder
 * share the live object, and otherwise opens and locks the file. The destructor, run when the last
 * owner lets go, closes the descriptor and removes the map entry.
 */
#include "engine/store/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace fh {

namespace {

// Weak pointers, so the map by itself does not keep a folder locked.
std::map<std::string, std::weak_ptr<DataFolderLock>>& heldLocks() {
  static std::map<std::string, std::weak_ptr<DataFolderLock>> locks;
  return locks;
}

long readPid(int fd) {
  char buf[32] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(buf, &end, 10);
  return pid > 0 ? pid : 0;
}

}  // namespace

std::shared_ptr<DataFolderLock> DataFolderLock::acquire(const std::filesystem::path& dir, long& holderPid,
                                                        std::string& error) {
  holderPid = 0;
  error.clear();
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(dir, ec);
  const std::string key = (ec ? dir : canonical).string();
  auto& locks = heldLocks();
  // flock ties the lock to one open of the file, so a second open here would be refused by this
  // process's own lock; reuse the live one.
  if (auto it = locks.find(key); it != locks.end())
    if (auto held = it->second.lock()) return held;

  const std::filesystem::path file = dir / kFileName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = std::string(kFileName) + ": " + std::strerror(errno);
    return nullptr;
  }
  int rc;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    if (errno == EWOULDBLOCK) holderPid = readPid(fd);
    else error = std::string(kFileName) + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // Whoever comes second can say who holds the save.
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    // The lock holds without the note.
  }
  std::shared_ptr<DataFolderLock> lock(new DataFolderLock());
  lock->fd_ = fd;
  lock->key_ = key;
  locks[key] = lock;
  return lock;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets go of the lock
  heldLocks().erase(key_);
}

}  // namespace fh
