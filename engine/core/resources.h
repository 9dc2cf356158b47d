#pragma once
// Resources are addressed by path without extension ("Prefabs/Game/GameWorld") and resolved
// under a list of roots: the shipped resources/ folder and the build's generated folder.
// Typed loaders are registered per C++ type; loaded resources are cached by type and path.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace fh {

class Resources {
public:
  // A loader turns the file found for a path into a resource, or returns null after logging
  // what was wrong with the file.
  template <class T>
  using Loader = std::function<std::shared_ptr<T>(const std::filesystem::path& file, const std::string& path)>;

  static Resources& instance();

  void setRoots(std::vector<std::filesystem::path> roots);
  void addRoot(const std::filesystem::path& root);   // searched after the existing ones
  void pushFrontRoot(const std::filesystem::path& root);  // searched before the existing ones
  const std::vector<std::filesystem::path>& roots() const { return roots_; }

  // The file for a resource path with one of the given extensions (".json", ".wav", ...), or none.
  std::optional<std::filesystem::path> find(const std::string& path, const std::vector<std::string>& extensions) const;
  // The whole text of a resource; logs one error naming the path when it is missing.
  std::optional<std::string> readText(const std::string& path, const std::vector<std::string>& extensions = {".json", ".txt"}) const;

  template <class T>
  void registerLoader(std::vector<std::string> extensions, Loader<T> loader) {
    loaders_[std::type_index(typeid(T))] = LoaderEntry{std::move(extensions),
        [loader](const std::filesystem::path& f, const std::string& p) -> std::shared_ptr<void> { return loader(f, p); }};
  }

  // Loads (or returns the cached) resource; on a missing file or a failed load logs one error
  // naming the path and returns null. A failed load is not cached, so a later call tries again.
  template <class T>
  std::shared_ptr<T> load(const std::string& path) {
    return std::static_pointer_cast<T>(loadErased(std::type_index(typeid(T)), path));
  }
  template <class T>
  std::shared_ptr<T> loadQuiet(const std::string& path) {
    return std::static_pointer_cast<T>(loadErased(std::type_index(typeid(T)), path, false));
  }

  void clearCache() { cache_.clear(); }
  void evict(const std::string& path);

private:
  struct LoaderEntry {
    std::vector<std::string> extensions;
    std::function<std::shared_ptr<void>(const std::filesystem::path&, const std::string&)> load;
  };
  std::shared_ptr<void> loadErased(std::type_index type, const std::string& path, bool logMissing = true);

  std::vector<std::filesystem::path> roots_;
  std::map<std::type_index, LoaderEntry> loaders_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
};

inline Resources& resources() { return Resources::instance(); }

// The whole content of a file, or none when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& file);

}  // namespace fh
