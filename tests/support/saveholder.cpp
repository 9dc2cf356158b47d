/*
 * Forks a child that opens the store and reports one byte over a pipe, then blocks on a second
 * pipe until quit() closes the parent's end.
 */
#include "support/saveholder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/store/KeyValueStore.h"

namespace fh::test {

SaveHolder::SaveHolder(const std::filesystem::path& dataDir) {
  int ready[2], stop[2];
  if (::pipe(ready) != 0) return;
  if (::pipe(stop) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(stop[1]);
    char c = 'n';
    {
      // The block ends the store's life before _Exit, which runs no destructors.
      KeyValueStore store(dataDir);
      if (store.isPersistent() && store.setInt("userExp", 120)) c = 'y';
      if (::write(ready[1], &c, 1) != 1) std::_Exit(2);
      (void)!::read(stop[0], &c, 1);  // until the parent closes its end
    }
    std::_Exit(0);
  }
  ::close(ready[1]);
  ::close(stop[0]);
  stop_ = stop[1];
  char c = 0;
  holding_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
  ::close(ready[0]);
}

SaveHolder::~SaveHolder() { quit(); }

void SaveHolder::quit() {
  // Closing comes first: the end of file wakes the child, and waitpid would otherwise block
  // forever.
  if (stop_ >= 0) ::close(stop_);
  stop_ = -1;
  if (pid_ > 0) {
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  holding_ = false;
}

}  // namespace fh::test
