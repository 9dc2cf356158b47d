/*
 * Creates a folder and tightens a file's mode through POSIX calls, leaving access to the owning
 * user alone.
 */
#include "engine/store/ownerOnly.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fh {

bool createOwnerOnlyFolder(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  if (dir.has_parent_path() && !dir.parent_path().empty()) {
    std::filesystem::create_directories(dir.parent_path(), ec);
    if (ec) {
      error = ec.message();
      return false;
    }
  }
  // The mode is passed at creation, so the folder does not start out wider; the umask can only
  // take bits away.
  if (::mkdir(dir.c_str(), 0700) != 0) {
    if (errno == EEXIST && std::filesystem::is_directory(dir, ec)) return true;  // made meanwhile
    error = std::strerror(errno);
    return false;
  }
  ::chmod(dir.c_str(), 0700);  // whatever the umask
  return true;
}

void makeOwnerOnly(const std::filesystem::path& file) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link fails the regular-file test.
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
  if ((st.st_mode & 0777) != 0600) ::chmod(file.c_str(), 0600);
}

}  // namespace fh
