#pragma once
// Shared by the fuzz targets: a quiet, headless engine on the shipped resources, made once.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace fh::fuzz {

// Once per process: silences the log (every bad input is logged, and writing that would be most
// of the work) and makes a headless engine with a fixed frame time.
Engine& engine();

inline std::string_view text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process named `name`, on a memory file system when there is one; empty after
// every call.
std::filesystem::path scratchDir(const std::string& name);

}  // namespace fh::fuzz
