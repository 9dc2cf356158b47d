/*
 * Turns a rendered Buffer into a 16-bit PCM WAV image in memory and puts that image on disk.
 * encodeWav appends the header fields and then the samples to one byte vector through the little
 * helpers, so their call order is the file layout. writeWav encodes before it touches the disk, so
 * a Buffer that encodeWav rejects leaves no folder or file behind.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fh::sfx {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Low byte first, as RIFF requires: 44100 is 0xAC44 and comes out as 44 AC 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}

// Copies exactly four characters and no terminator, which is why "fmt " carries a trailing space.
void putTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<std::uint8_t> encodeWav(const Buffer& buffer) {
  if (buffer.channels < 1 || buffer.channels > 2) throw std::runtime_error("WAV needs 1 or 2 channels");
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(buffer.samples.size()) * 2;
  // The RIFF size field holds 36 + dataBytes in 32 bits, so this bound keeps it from wrapping.
  if (dataBytes > 0xffffffffull - 36) throw std::runtime_error("sound too long for a WAV file");
  const auto channels = static_cast<std::uint16_t>(buffer.channels);
  const auto rate = static_cast<std::uint32_t>(buffer.sampleRate);

  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  put32(out, static_cast<std::uint32_t>(36 + dataBytes));
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, channels);
  put32(out, rate);
  put32(out, rate * channels * 2);
  put16(out, static_cast<std::uint16_t>(channels * 2));
  put16(out, 16);
  putTag(out, "data");
  put32(out, static_cast<std::uint32_t>(dataBytes));
  for (float s : buffer.samples) {
    // Scaling by 32767 keeps both ends inside int16: 1.0 gives 32767, -1.0 gives -32767, and 0.5
    // gives 16383.5, rounded to 16384.
    const long q = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
    put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  }
  return out;
}

void writeWav(const std::string& path, const Buffer& buffer) {
  const std::vector<std::uint8_t> bytes = encodeWav(buffer);
  const std::filesystem::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) throw std::runtime_error(path + ": cannot create folder: " + ec.message());
  // The temporary sits beside the target, so the rename stays within one folder.
  const std::filesystem::path temp = target.string() + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error(temp.string() + ": cannot open for writing");
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error(temp.string() + ": write failed");
  }
  // The stream's scope has ended by here, so the file is closed before it takes the target's name.
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp);
    throw std::runtime_error(path + ": cannot replace: " + ec.message());
  }
}

}  // namespace fh::sfx
