#pragma once
// A second process holding a data folder's save, as a running copy of the game does: it opens
// the store there (writing one value, so the file exists) and keeps it until quit().
#include <sys/types.h>

#include <filesystem>

namespace fh::test {

class SaveHolder {
public:
  explicit SaveHolder(const std::filesystem::path& dataDir);
  ~SaveHolder();
  SaveHolder(const SaveHolder&) = delete;
  SaveHolder& operator=(const SaveHolder&) = delete;

  // False when the holder could not start or could not write its save.
  bool holding() const { return holding_; }
  pid_t pid() const { return pid_; }
  // Closes the store and ends the process.
  void quit();

private:
  pid_t pid_ = -1;
  int stop_ = -1;
  bool holding_ = false;
};

}  // namespace fh::test
