/*
 * Gives the fuzz targets one lazily built engine and scratch folders under a base path that is
 * chosen once per process.
 */
#include "support/FuzzSupport.h"

#include <unistd.h>

#include <memory>
#include <system_error>

#include "engine/core/log.h"

namespace fh::fuzz {

Engine& engine() {
  static std::unique_ptr<Engine> e = [] {
    log().set_level(spdlog::level::off);
    Engine::Options o;
    o.fixedDt = 1.0f / 60.0f;
    return std::make_unique<Engine>(o);
  }();
  return *e;
}

std::filesystem::path scratchDir(const std::string& name) {
  namespace fs = std::filesystem;
  static const fs::path base = [] {
    std::error_code ec;
    const fs::path shm = "/dev/shm";
    // The error_code overload makes a missing /dev/shm read as false instead of throwing; the
    // process id keeps parallel runs apart.
    return (fs::is_directory(shm, ec) ? shm : fs::temp_directory_path()) / ("fh-fuzz-" + std::to_string(::getpid()));
  }();
  const fs::path dir = base / name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  return dir;
}

}  // namespace fh::fuzz
