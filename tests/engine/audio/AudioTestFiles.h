#pragma once
// Small sound files made by the tests themselves: PCM WAVs of an exact length, a silent MP3
// of whole MPEG-1 Layer III frames, and a minimal Ogg stream that carries only what the
// header reader looks at.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace fh::test {

inline void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Byte by byte: GCC 12 warns wrongly about small range inserts into byte vectors.
inline void putBytes(std::vector<uint8_t>& b, std::initializer_list<uint8_t> bytes) {
  for (uint8_t x : bytes) b.push_back(x);
}
inline void putTag(std::vector<uint8_t>& b, const char* tag) {
  for (const char* p = tag; *p; ++p) b.push_back(static_cast<uint8_t>(*p));
}

struct WavSpec {
  int rate = 8000;
  int channels = 1;
  int bits = 16;
  int64_t frames = 800;
  uint16_t encoding = 1;  // 1 PCM, 3 float
  bool oddChunkBeforeData = false;
  int64_t declaredFrames = -1;  // a data size that claims more than the file holds
};

inline std::vector<uint8_t> makeWav(const WavSpec& s) {
  const uint32_t block = static_cast<uint32_t>(s.channels * s.bits / 8);
  const uint32_t bytes = static_cast<uint32_t>(s.frames) * block;
  std::vector<uint8_t> b;
  putTag(b, "RIFF");
  put32(b, 0);  // patched below
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, 16);
  put16(b, s.encoding);
  put16(b, static_cast<uint32_t>(s.channels));
  put32(b, static_cast<uint32_t>(s.rate));
  put32(b, static_cast<uint32_t>(s.rate) * block);
  put16(b, block);
  put16(b, static_cast<uint32_t>(s.bits));
  if (s.oddChunkBeforeData) {
    putTag(b, "LIST");
    put32(b, 3);
    putBytes(b, {'a', 'b', 'c', 0});  // padded to an even size
  }
  putTag(b, "data");
  put32(b, s.declaredFrames >= 0 ? static_cast<uint32_t>(s.declaredFrames) * block : bytes);
  b.resize(b.size() + bytes, s.bits == 8 ? 128 : 0);
  uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, stereo: 417 bytes and 1152 samples a frame. All-zero
// side information and payload decode as silence.
inline std::vector<uint8_t> makeSilentMp3(int frames, bool id3Tag = false) {
  std::vector<uint8_t> b;
  if (id3Tag) {
    putTag(b, "ID3");
    putBytes(b, {3, 0, 0, 0, 0, 0, 20});  // version 2.3, no flags, size 20
    b.resize(b.size() + 20, 0);
  }
  for (int i = 0; i < frames; ++i) {
    putBytes(b, {0xFF, 0xFB, 0x90, 0x00});
    b.resize(b.size() + 413, 0);
  }
  return b;
}

inline std::vector<uint8_t> oggPage(uint64_t granule, uint32_t sequence, const std::vector<uint8_t>& packet) {
  std::vector<uint8_t> b;
  putTag(b, "OggS");
  b.push_back(0);
  b.push_back(sequence == 0 ? 2 : 0);
  put32(b, static_cast<uint32_t>(granule));
  put32(b, static_cast<uint32_t>(granule >> 32));
  put32(b, 0x1234);
  put32(b, sequence);
  put32(b, 0);  // checksum: the header reader does not check it
  b.push_back(1);
  b.push_back(static_cast<uint8_t>(packet.size()));
  b.insert(b.end(), packet.begin(), packet.end());
  return b;
}

// A Vorbis (or Opus) stream header and one audio page whose granule position ends the stream.
inline std::vector<uint8_t> makeOgg(bool opus, int rate, int channels, uint64_t lastGranule, int preSkip = 0) {
  std::vector<uint8_t> id;
  if (opus) {
    putTag(id, "OpusHead");
    id.push_back(1);
    id.push_back(static_cast<uint8_t>(channels));
    put16(id, static_cast<uint32_t>(preSkip));
    put32(id, static_cast<uint32_t>(rate));
    put16(id, 0);
    id.push_back(0);
  } else {
    id.push_back(1);
    putTag(id, "vorbis");
    put32(id, 0);
    id.push_back(static_cast<uint8_t>(channels));
    put32(id, static_cast<uint32_t>(rate));
    put32(id, 0);
    put32(id, 128000);
    put32(id, 0);
    id.push_back(0xB8);
    id.push_back(1);
  }
  std::vector<uint8_t> b = oggPage(0, 0, id);
  std::vector<uint8_t> audio = oggPage(lastGranule, 1, std::vector<uint8_t>(40, 0x55));
  b.insert(b.end(), audio.begin(), audio.end());
  return b;
}

inline void writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fh::test
