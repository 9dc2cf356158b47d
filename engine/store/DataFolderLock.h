#pragma once
// One copy of the game per data folder. A second copy on the same save would read the progress
// once and then write over the first copy's changes, so whoever comes second must not write:
// the first holds an advisory lock (flock) on <folder>/prefs.lock, which the system lets go when
// the process ends, however it ends (a crash or SIGKILL included). Stores of one process on the
// same folder share the lock. Main thread only.
#include <filesystem>
#include <memory>
#include <string>

namespace fh {

class DataFolderLock {
public:
  static constexpr const char* kFileName = "prefs.lock";

  // The lock on dir for this process. None when another process holds it (holderPid is then its
  // process id, 0 when unknown, and error is empty) or when the lock file cannot be made (error
  // says why).
  static std::shared_ptr<DataFolderLock> acquire(const std::filesystem::path& dir, long& holderPid,
                                                 std::string& error);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
  DataFolderLock() = default;
  int fd_ = -1;
  std::string key_;
};

}  // namespace fh
