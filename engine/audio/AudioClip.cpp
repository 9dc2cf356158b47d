#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace fh {

namespace {

constexpr size_t kWavHeadBytes = 64 * 1024;

std::shared_ptr<AudioClip> loadResource(const std::filesystem::path& file, const std::string& path) {
  std::string error;
  auto clip = AudioClip::fromFile(file, AudioClip::formatOf(file), error);
  if (!clip) {
    log().error("broken audio clip {}: {}", path, error);
    return nullptr;
  }
  clip->rename(path);
  return clip;
}

void registerClipLoader() {
  static bool done = false;
  if (done) return;
  done = true;
  resources().registerLoader<AudioClip>({".wav", ".ogg"}, loadResource);
}

[[maybe_unused]] const bool g_registered = (registerClipLoader(), true);

}  // namespace

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path) {
  registerClipLoader();
  return resources().load<AudioClip>(path);
}

AudioFormat AudioClip::formatOf(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".wav") return AudioFormat::Wav;
  if (ext == ".ogg" || ext == ".opus") return AudioFormat::Ogg;
  return AudioFormat::Mp3;
}

std::shared_ptr<AudioClip> AudioClip::fromFile(const std::filesystem::path& file, AudioFormat format, std::string& error) {
  if (format == AudioFormat::Wav) {
    // The facts of a WAV file are in its first chunks: a long piece of music is not read whole to
    // learn its length (the samples are read again by the device when it plays).
    uint64_t fileSize = 0;
    std::string ignored;
    if (auto head = readAudioFileHead(file, kWavHeadBytes, fileSize, ignored))
      if (auto info = parseWavHead(*head, fileSize, ignored)) return std::make_shared<AudioClip>(file.string(), file, *info);
  }
  // Everything else, and a WAV file whose head did not tell: the whole file, with its own errors.
  auto bytes = readAudioFile(file, error);
  if (!bytes) return nullptr;
  std::string why;
  auto info = parseAudio(format, *bytes, why);
  if (!info) {
    error = std::string("not a valid ") + toString(format) + " file: " + file.string() + " (" + why + ")";
    return nullptr;
  }
  return std::make_shared<AudioClip>(file.string(), file, *info);
}

void AudioClip::unloadAudioData() {
  loaded_ = false;
  backendData.reset();
}

}  // namespace fh
