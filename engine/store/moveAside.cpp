/*
 * Renames a file and its companions to one time-stamped name that was free for the whole set when
 * it was chosen. The main file moves first and decides the result; a companion that fails to move
 * is only logged.
 */
#include "engine/store/moveAside.h"

#include "engine/core/log.h"

#include <ctime>
#include <system_error>

namespace fh {

std::filesystem::path moveFileAside(const std::filesystem::path& file,
                                    std::initializer_list<const char*> companionSuffixes, std::string& error) {
  namespace fs = std::filesystem;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

  std::string base = file.string() + ".corrupt-" + stamp;
  auto taken = [&](const std::string& name) {
    std::error_code ec;
    // symlink_status looks at a link itself, so a dangling link counts as taken too instead of
    // being replaced by the rename.
    if (fs::exists(fs::symlink_status(name, ec))) return true;
    for (const char* suffix : companionSuffixes)
      if (fs::exists(fs::symlink_status(name + suffix, ec))) return true;
    return false;
  };
  std::string target = base;
  // The first name has no number: if base is taken, base-2 is tried, then base-3.
  for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);

  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (const char* suffix : companionSuffixes) {
    fs::path companion = file.string() + suffix;
    if (!fs::exists(fs::symlink_status(companion, ec))) continue;
    fs::rename(companion, target + suffix, ec);
    if (ec)
      log().error("moving {} aside to {} failed: {}; it stays where it is", companion.string(), target + suffix,
                  ec.message());
  }
  return target;
}

}  // namespace fh
