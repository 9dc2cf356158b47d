// 16-bit PCM RIFF/WAVE output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Synth.h"

namespace fh::sfx {

// Quantises to 16 bits (rounded, clamped) and returns the whole file image.
std::vector<std::uint8_t> encodeWav(const Buffer& buffer);

// Writes through a temporary file so a failed run never leaves a half-written sound.
// Creates missing parent folders. Throws std::runtime_error naming the path.
void writeWav(const std::string& path, const Buffer& buffer);

}  // namespace fh::sfx
