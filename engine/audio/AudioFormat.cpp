/*
 * Works out a sound file's rate, channel count and length from its bytes, without decoding any
 * samples. Two readers fetch the whole file or just its head, and parseAudio() hands the bytes to
 * the parser for the format. WAV divides the data size by the block size, Ogg takes the granule
 * position of the last page, and MP3 walks the frames and adds them up. Each parser ends in
 * finish(), which turns samples per channel into seconds.
 */
#include "engine/audio/AudioFormat.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/core/resources.h"

namespace fh {

namespace {

// The top byte is widened first: shifted as a plain int, 128 or more would run into the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint64_t le64(const uint8_t* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

// False when the tag would run past the end, so a caller needs no separate length check for the
// tag itself.
bool tagAt(const std::vector<uint8_t>& b, size_t at, const char* tag) {
  size_t n = std::strlen(tag);
  return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

void finish(AudioFileInfo& info) {
  // Divided as double because a float holds whole numbers exactly only up to 16,777,216, about 380
  // seconds at 44100 Hz.
  info.length = info.frequency > 0 ? static_cast<float>(static_cast<double>(info.samples) / info.frequency) : 0.0f;
}

}  // namespace

const char* toString(AudioFormat f) {
  switch (f) {
    case AudioFormat::Wav: return "WAV";
    case AudioFormat::Ogg: return "OGG";
    case AudioFormat::Mp3: return "MP3";
  }
  return "?";
}

std::optional<std::vector<uint8_t>> readAudioFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "no such file: " + file.string();
    return std::nullopt;
  }
  const std::optional<std::string> content = readFile(file);
  if (!content) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  return std::vector<uint8_t>(content->begin(), content->end());
}

std::optional<std::vector<uint8_t>> readAudioFileHead(const std::filesystem::path& file, size_t maxBytes, uint64_t& fileSize,
                                                      std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "no such file: " + file.string();
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (!in || ec) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(size, maxBytes)));
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  // A short read reports the bytes that arrived as the file's size; otherwise the full length is
  // given. With maxBytes 65536, a file of 5,000,000 bytes yields 65536 bytes and a fileSize of
  // 5,000,000.
  fileSize = head.size() < std::min<uint64_t>(size, maxBytes) ? head.size() : size;
  return head;
}

std::optional<AudioFileInfo> parseWav(const std::vector<uint8_t>& b, std::string& error) {
  return parseWavHead(b, b.size(), error);
}

std::optional<AudioFileInfo> parseWavHead(const std::vector<uint8_t>& b, uint64_t fileSize, std::string& error) {
  // Never less than the bytes in hand, so fileSize - body below cannot wrap around.
  fileSize = std::max<uint64_t>(fileSize, b.size());
  if (b.size() < 12 || !tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE")) {
    error = "not a RIFF/WAVE file";
    return std::nullopt;
  }
  AudioFileInfo info;
  info.format = AudioFormat::Wav;
  bool haveFmt = false;
  int blockAlign = 0;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t size = le32(b.data() + at + 4);
    size_t body = at + 8;
    if (tagAt(b, at, "fmt ")) {
      if (size < 16 || body + 16 > b.size()) {
        error = "fmt chunk too short";
        return std::nullopt;
      }
      uint16_t tag = le16(b.data() + body);
      // 1 is integer PCM, 3 is float and 0xFFFE is the extensible header form.
      if (tag != 1 && tag != 3 && tag != 0xFFFE) {
        error = "unsupported sample encoding " + std::to_string(tag) + " (PCM or float expected)";
        return std::nullopt;
      }
      info.channels = le16(b.data() + body + 2);
      info.frequency = static_cast<int>(le32(b.data() + body + 4));
      // Bytes for one sample across all channels, so dividing by it gives samples per channel.
      blockAlign = le16(b.data() + body + 12);
      if (info.channels <= 0 || info.frequency <= 0 || blockAlign <= 0) {
        error = "fmt chunk has zero channels, rate or block size";
        return std::nullopt;
      }
      haveFmt = true;
    } else if (tagAt(b, at, "data")) {
      if (!haveFmt) {
        error = "data chunk before the fmt chunk";
        return std::nullopt;
      }
      // A file cut short plays what is there; count only the bytes present.
      uint64_t present = std::min<uint64_t>(size, fileSize - body);
      // 176400 bytes of 16-bit stereo have a block size of 4, which makes 44100 samples, or one
      // second at 44100 Hz.
      info.samples = static_cast<int64_t>(present / static_cast<uint64_t>(blockAlign));
      finish(info);
      return info;
    }
    // A 5-byte chunk at 12 has its body at 20 and is followed by the next chunk at 26. A chunk
    // that reaches past the given bytes ends the loop, which is how a head that is too short comes
    // to report no data chunk.
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  error = haveFmt ? "no data chunk" : "no fmt chunk";
  return std::nullopt;
}

std::optional<AudioFileInfo> parseOgg(const std::vector<uint8_t>& b, std::string& error) {
  // Page header: "OggS", version, flags, granule (8), serial (4), sequence (4), crc (4), segment count, table.
  auto pageOk = [&](size_t at) { return at + 27 <= b.size() && tagAt(b, at, "OggS") && b[at + 4] == 0; };
  if (!pageOk(0)) {
    error = "not an Ogg file";
    return std::nullopt;
  }
  size_t segments = b[26];
  // The segment table has one byte per segment and sits between the 27-byte header and the first
  // packet; with one segment the packet starts at 28.
  size_t packet = 27 + segments;
  AudioFileInfo info;
  info.format = AudioFormat::Ogg;
  int64_t preSkip = 0;
  // The Vorbis packet has a type byte, the name and four version bytes before the channel count at
  // 11 and the rate at 12.
  if (packet + 16 <= b.size() && b[packet] == 1 && tagAt(b, packet + 1, "vorbis")) {
    info.channels = b[packet + 11];
    info.frequency = static_cast<int>(le32(b.data() + packet + 12));
  } else if (packet + 19 <= b.size() && tagAt(b, packet, "OpusHead")) {
    info.channels = b[packet + 9];
    // Samples a decoder drops at the start. Granules count them, so they come off the length:
    // granule 96312 with a pre-skip of 312 leaves 96000 samples, or 2 seconds.
    preSkip = le16(b.data() + packet + 10);
    info.frequency = 48000;  // Opus granules always count 48 kHz samples
  } else {
    error = "Ogg stream is neither Vorbis nor Opus";
    return std::nullopt;
  }
  if (info.channels <= 0 || info.frequency <= 0) {
    error = "Ogg stream header has zero channels or rate";
    return std::nullopt;
  }
  // The length is the granule position of the last page that carries one.
  for (size_t at = b.size() >= 27 ? b.size() - 27 : 0;; --at) {
    // The scan runs backwards from the last place a whole header fits, so the first match is the
    // last page.
    if (pageOk(at)) {
      uint64_t granule = le64(b.data() + at + 6);
      // All ones means that no packet ends on this page. The page at 0 holds the stream header,
      // not audio, so it does not count.
      if (granule != ~uint64_t{0} && at > 0) {
        info.samples = std::max<int64_t>(0, static_cast<int64_t>(granule) - preSkip);
        finish(info);
        return info;
      }
    }
    // Tested before the decrement, because at is unsigned and would wrap below zero.
    if (at == 0) break;
  }
  error = "Ogg stream has no audio pages";
  return std::nullopt;
}

namespace {

struct MpegFrame {
  int bytes = 0;
  int samples = 0;
  int frequency = 0;
  int channels = 0;
};

// Decodes the four-byte frame header at the given offset; none when the sync bits are missing or a
// field has a value that gives no frame size. The bitrate table is in kbit/s, indexed by version
// group, layer and header index.
std::optional<MpegFrame> mpegFrameAt(const std::vector<uint8_t>& b, size_t at) {
  static const int kBitrate[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static const int kRate[3] = {44100, 48000, 32000};
  if (at + 4 > b.size()) return std::nullopt;
  const uint8_t* h = b.data() + at;
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return std::nullopt;
  int version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
  int layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I
  int bitrateIndex = h[2] >> 4;
  int rateIndex = (h[2] >> 2) & 3;
  int padding = (h[2] >> 1) & 1;
  // Version 1, layer 0 and rate 3 are reserved and bitrate 15 is invalid. Bitrate 0 means free
  // format, whose frame size the header does not tell.
  if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;
  bool v1 = version == 3;
  int layerIdx = 3 - layer;  // 0: I, 1: II, 2: III
  int bitrate = kBitrate[v1 ? 0 : 1][layerIdx][bitrateIndex] * 1000;
  // MPEG 2 halves the base rate and 2.5 quarters it: 44100 becomes 22050 or 11025.
  int rate = kRate[rateIndex] >> (v1 ? 0 : version == 2 ? 1 : 2);
  MpegFrame f;
  f.frequency = rate;
  f.channels = ((h[3] >> 6) & 3) == 3 ? 1 : 2;
  if (layerIdx == 0) {
    f.samples = 384;
    f.bytes = (12 * bitrate / rate + padding) * 4;
  } else if (layerIdx == 1 || v1) {
    f.samples = 1152;
    // 1152 samples are 144 bytes per unit of bitrate over rate: 128000 bit/s at 44100 Hz gives 417
    // bytes, or 418 with padding.
    f.bytes = 144 * bitrate / rate + padding;
  } else {
    f.samples = 576;
    f.bytes = 72 * bitrate / rate + padding;
  }
  if (f.bytes < 4) return std::nullopt;
  return f;
}

}  // namespace

std::optional<AudioFileInfo> parseMp3(const std::vector<uint8_t>& b, std::string& error) {
  size_t at = 0;
  // ID3v2 tags at the front: "ID3", version (2), flags, size as four 7-bit bytes.
  while (tagAt(b, at, "ID3") && at + 10 <= b.size()) {
    // The top bit of each size byte is unused: 0, 0, 2, 1 means 2 * 128 + 1 = 257. The size leaves
    // out the 10-byte header and the optional 10-byte footer, so both are added below.
    size_t size = (static_cast<size_t>(b[at + 6] & 0x7F) << 21) | ((b[at + 7] & 0x7F) << 14) | ((b[at + 8] & 0x7F) << 7) |
                  (b[at + 9] & 0x7F);
    at += 10 + size + ((b[at + 5] & 0x10) ? 10 : 0);
  }
  AudioFileInfo info;
  info.format = AudioFormat::Mp3;
  int64_t frames = 0;
  const size_t scanStart = at;
  while (at + 4 <= b.size()) {
    auto f = mpegFrameAt(b, at);
    // A lone sync pattern in junk is not a frame: the next frame must follow it (or the file end).
    bool chained = f && (at + f->bytes >= b.size() || mpegFrameAt(b, at + f->bytes));
    // Only the first frame needs a valid successor; once the chain has begun, one good header is
    // enough, so the last frame before trailing tags still counts.
    if (!f || (frames == 0 && !chained)) {
      if (frames > 0) break;  // trailing tags or junk
      ++at;
      if (at - scanStart > 65536) break;  // nothing that looks like audio near the start
      continue;
    }
    if (frames == 0) {
      // Rate and channels come from the first frame alone, while samples are summed over the whole
      // chain, so a variable bitrate does not skew the length.
      info.frequency = f->frequency;
      info.channels = f->channels;
    }
    ++frames;
    info.samples += f->samples;
    at += f->bytes;
  }
  if (frames == 0) {
    error = "no MPEG audio frames found";
    return std::nullopt;
  }
  finish(info);
  return info;
}

std::optional<AudioFileInfo> parseAudio(AudioFormat format, const std::vector<uint8_t>& bytes, std::string& error) {
  switch (format) {
    case AudioFormat::Wav: return parseWav(bytes, error);
    case AudioFormat::Ogg: return parseOgg(bytes, error);
    case AudioFormat::Mp3: return parseMp3(bytes, error);
  }
  // Reached only by a value outside the enum.
  error = "unknown format";
  return std::nullopt;
}

}  // namespace fh
