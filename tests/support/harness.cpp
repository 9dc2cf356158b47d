/*
 * Gives a test its own engine, data folder and stores. A TestWorld first points the process-wide
 * roots, data folder and stores at test values, then builds the engine; its destructor undoes this
 * in reverse. As these settings are shared, two worlds must not live at once.
 */
#include "support/harness.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/KeyValueStore.h"

namespace fh::test {

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  // The process id separates test programs running side by side, the counter separates folders
  // within one.
  path_ = std::filesystem::temp_directory_path() /
          ("fh-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

TestWorld::TestWorld(float fixedDt) : dt_(fixedDt) {
  resources().setRoots({FH_TEST_RESOURCES_DIR, FH_RESOURCES_DIR, FH_GENERATED_DIR});
  setDataDir(dataDir_.path());
  KeyValueStore::resetShared();
  CredentialStore::resetShared(CredentialStore::Backend::File);
  Engine::Options o;
  o.fixedDt = fixedDt;
  engine_ = std::make_unique<Engine>(o);
}

TestWorld::~TestWorld() {
  // The engine goes first, while the stores and the data folder are still in place.
  engine_.reset();
  KeyValueStore::resetShared();
  CredentialStore::resetShared();
  setDataDir({});
  resources().setRoots({FH_RESOURCES_DIR, FH_GENERATED_DIR});
}

void TestWorld::step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->step(dt_);
}

void TestWorld::runFor(float seconds) {
  // The slack absorbs rounding: at 0.05 s a frame, runFor(1) stops after 20 frames even if they
  // sum to 0.9999999.
  double end = engine_->time() + seconds - 1e-6;
  while (engine_->time() < end) engine_->step(dt_);
}

Ref<GameObject> TestWorld::instantiateJson(const std::string& json, GameObject* parent, const std::string& file) {
  auto t = Prefab::parse(json, file);
  if (!t) return nullptr;
  return Prefab::instantiate(*t, parent);
}

}  // namespace fh::test
