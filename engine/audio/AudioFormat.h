#pragma once
// Reading the facts of a sound file (format, rate, channels, length) from its headers, without
// decoding it. Both backends use these, so a clip's length is the same with and without a device.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fh {

enum class AudioFormat { Wav, Ogg, Mp3 };

const char* toString(AudioFormat f);

struct AudioFileInfo {
  AudioFormat format = AudioFormat::Wav;
  int frequency = 0;     // samples per second
  int channels = 0;
  int64_t samples = 0;   // per channel
  float length = 0;      // seconds
};

// Each returns the facts, or none with a sentence in `error` saying what is wrong with the bytes.
std::optional<AudioFileInfo> parseWav(const std::vector<uint8_t>& bytes, std::string& error);
// The same from the first bytes of a file of `fileSize` bytes: none also when the chunks that
// tell the facts lie beyond those bytes.
std::optional<AudioFileInfo> parseWavHead(const std::vector<uint8_t>& head, uint64_t fileSize, std::string& error);
std::optional<AudioFileInfo> parseOgg(const std::vector<uint8_t>& bytes, std::string& error);
std::optional<AudioFileInfo> parseMp3(const std::vector<uint8_t>& bytes, std::string& error);
std::optional<AudioFileInfo> parseAudio(AudioFormat format, const std::vector<uint8_t>& bytes, std::string& error);

// The whole file, or none with `error` set (missing, unreadable).
std::optional<std::vector<uint8_t>> readAudioFile(const std::filesystem::path& file, std::string& error);
// At most the first `maxBytes` of the file, and in `fileSize` its length.
std::optional<std::vector<uint8_t>> readAudioFileHead(const std::filesystem::path& file, size_t maxBytes, uint64_t& fileSize,
                                                      std::string& error);

}  // namespace fh
