/*
 * Finds resource files under an ordered list of roots, reads them, and keeps loaded results in a
 * cache shared by the whole process. A typed load goes through loadErased, which tries the cache,
 * then the type's loader, then find, and stores only non-null results. Changing the roots empties
 * the cache, since a path may then lead to another file.
 */
#include "engine/core/resources.h"

#include <fstream>

#include "engine/core/log.h"

namespace fh {

Resources& Resources::instance() {
  static Resources r = [] {
    Resources res;
    res.roots_ = {FH_RESOURCES_DIR, FH_GENERATED_DIR};
    return res;
  }();
  return r;
}

void Resources::setRoots(std::vector<std::filesystem::path> roots) {
  roots_ = std::move(roots);
  cache_.clear();
}

void Resources::addRoot(const std::filesystem::path& root) {
  roots_.push_back(root);
  cache_.clear();
}

void Resources::pushFrontRoot(const std::filesystem::path& root) {
  roots_.insert(roots_.begin(), root);
  cache_.clear();
}

std::optional<std::filesystem::path> Resources::find(const std::string& path, const std::vector<std::string>& extensions) const {
  // A leading slash would make the path absolute and replace the root when joined. Any ".." is
  // refused, even inside a name such as "a..b".
  if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') return std::nullopt;
  // Roots are the outer loop, so an earlier root wins whatever the extension.
  for (auto& root : roots_) {
    for (auto& ext : extensions) {
      std::filesystem::path f = root / (path + ext);
      // With an error code, a failed file check counts as not found instead of throwing.
      std::error_code ec;
      if (std::filesystem::is_regular_file(f, ec)) return f;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Resources::readText(const std::string& path, const std::vector<std::string>& extensions) const {
  auto f = find(path, extensions);
  if (!f) {
    log().error("missing resource: {}", path);
    return std::nullopt;
  }
  auto text = readFile(*f);
  if (!text) log().error("cannot read resource {} ({})", path, f->string());
  return text;
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
  // Opened at the end so that tellg gives the size. An empty file yields an empty string, not
  // none.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
  return bytes;
}

void Resources::evict(const std::string& path) {
  // The key includes the type, so one path can have several entries.
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->first.second == path) it = cache_.erase(it);
    else ++it;
  }
}

std::shared_ptr<void> Resources::loadErased(std::type_index type, const std::string& path, bool logMissing) {
  auto key = std::make_pair(type, path);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto lit = loaders_.find(type);
  if (lit == loaders_.end()) {
    log().error("no loader registered for resource {} of type {}", path, type.name());
    return nullptr;
  }
  auto f = find(path, lit->second.extensions);
  if (!f) {
    // A quiet load silences only this message; a missing loader or a failed load is still logged.
    if (logMissing) log().error("missing resource: {}", path);
    return nullptr;
  }
  std::shared_ptr<void> r;
  try {
    r = lit->second.load(*f, path);
  } catch (const std::exception& e) {
    log().error("failed to load resource {} ({}): {}", path, f->string(), e.what());
    r = nullptr;
  }
  if (r) cache_[key] = r;
  return r;
}

}  // namespace fh
