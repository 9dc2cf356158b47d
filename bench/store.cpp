// Cost of one store write (a committed set of one key) and one store read (a get of one key).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/store/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

// Times single writes and reads of a KeyValueStore, as numbers and as text, on a folder of its
// own. Each benchmark declares its BenchDir before the store: locals are destroyed in reverse
// order, so the store is gone before the folder is removed.
struct BenchDir {
  fs::path path = fs::temp_directory_path() / ("fh-bench-store-" + std::to_string(::getpid()));
  BenchDir() { fs::remove_all(path); }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void BM_StoreWriteInt(benchmark::State& state) {
  BenchDir dir;
  fh::KeyValueStore store(dir.path);
  int32_t v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store.setInt("material_1", ++v));
}
BENCHMARK(BM_StoreWriteInt);

void BM_StoreWriteText(benchmark::State& state) {
  BenchDir dir;
  fh::KeyValueStore store(dir.path);
  std::string text = "0:3:0:0:10:";
  for (auto _ : state) {
    // Steps the first digit round, '0' to '1' and '9' back to '0', so each write differs from the
    // last one at the same length.
    text[0] = static_cast<char>('0' + (text[0] - '0' + 1) % 10);
    benchmark::DoNotOptimize(store.setString("heroPoint2", text));
  }
}
BENCHMARK(BM_StoreWriteText);

void BM_StoreReadInt(benchmark::State& state) {
  BenchDir dir;
  fh::KeyValueStore store(dir.path);
  // 200 other keys, so the timed read has to find its key among 201.
  for (int i = 0; i < 200; ++i) store.setInt("key" + std::to_string(i), i);
  store.setInt("material_1", 500);
  for (auto _ : state) benchmark::DoNotOptimize(store.getInt("material_1", 0));
}
BENCHMARK(BM_StoreReadInt);

void BM_StoreReadText(benchmark::State& state) {
  BenchDir dir;
  fh::KeyValueStore store(dir.path);
  store.setString("heroPoint2", "0:3:0:0:10:");
  for (auto _ : state) benchmark::DoNotOptimize(store.getString("heroPoint2", ""));
}
BENCHMARK(BM_StoreReadText);

}  // namespace
