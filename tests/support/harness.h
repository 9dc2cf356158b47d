#pragma once
// Test harness: a scene stepped with a fixed frame time, templates from the test resource folder
// (tests/resources) ahead of the shipped ones, a fresh temporary data folder, and the log captured.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"

namespace fh::test {

// The whole content of a file, byte for byte ("" when it cannot be read).
std::string readFile(const std::filesystem::path& file);
// Replaces a file's content with bytes.
void writeFile(const std::filesystem::path& file, const std::string& bytes);

// A fresh, empty folder removed again when the object goes away.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

class TestWorld {
public:
  explicit TestWorld(float fixedDt = 1.0f / 60.0f);
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  Engine& engine() { return *engine_; }
  Scene& scene() { return engine_->scene(); }
  LogCapture& log() { return log_; }
  const std::filesystem::path& dataDir() const { return dataDir_.path(); }
  float dt() const { return dt_; }

  void step(int frames = 1);
  // Steps whole frames until at least `seconds` of game time have passed.
  void runFor(float seconds);

  Ref<GameObject> instantiate(const std::string& templatePath, GameObject* parent = nullptr) {
    return Prefab::instantiate(templatePath, parent);
  }
  Ref<GameObject> instantiateJson(const std::string& json, GameObject* parent = nullptr, const std::string& file = "test");
  Ref<GameObject> create(const std::string& name, GameObject* parent = nullptr) { return GameObject::create(name, parent); }
  // Path from the scene root ("Canvas_High/MainLayer"), inactive objects included.
  GameObject* find(const std::string& path) { return scene().root().findChild(path); }
  template <class T>
  T* findComponent(const std::string& path) {
    GameObject* o = find(path);
    return o ? o->getComponent<T>() : nullptr;
  }

private:
  LogCapture log_;
  TempDir dataDir_;
  float dt_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace fh::test
