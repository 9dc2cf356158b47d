#pragma once
// A sound: WAV or OGG by resource path ("Audios/btn"), or an MP3 (or WAV/OGG) file on the local
// file system for music. The facts (rate, channels, length) are read from the file's headers when
// the clip is made; the sample data the device needs is loaded when the clip first plays and can
// be freed again with unloadAudioData() (the next play loads it again).
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioFormat.h"

namespace fh {

class AudioClip {
public:
  // A clip by resource path; cached per path. Missing or broken: one error naming the path, null.
  static std::shared_ptr<AudioClip> load(const std::string& path);
  // A clip from a local file; null with `error` set (missing, unreadable, not that format).
  static std::shared_ptr<AudioClip> fromFile(const std::filesystem::path& file, AudioFormat format, std::string& error);
  // Format from the extension (.wav, .ogg, .mp3; anything else is taken as MP3).
  static AudioFormat formatOf(const std::filesystem::path& file);

  // The resource path, or the file path for a clip made from a file.
  const std::string& name() const { return name_; }
  const std::filesystem::path& file() const { return file_; }
  AudioFormat format() const { return info_.format; }
  // MP3 music is streamed from its file; WAV and OGG are decoded whole into memory.
  bool streamed() const { return info_.format == AudioFormat::Mp3; }
  float length() const { return info_.length; }
  int frequency() const { return info_.frequency; }
  int channels() const { return info_.channels; }
  int64_t samples() const { return info_.samples; }

  bool isDataLoaded() const { return loaded_; }
  // Marks the data wanted again; the backend decodes it when the clip next plays.
  void loadAudioData() { loaded_ = true; }
  // Frees the decoded samples; the clip stays usable.
  void unloadAudioData();

  // --- used by the backends ---
  std::shared_ptr<void> backendData;  // the device's copy (chunk or stream); none for the null backend
  unsigned backendGeneration = 0;     // which opening of the device made it

  void rename(std::string name) { name_ = std::move(name); }

  AudioClip(std::string name, std::filesystem::path file, AudioFileInfo info)
      : name_(std::move(name)), file_(std::move(file)), info_(info) {}

private:
  std::string name_;
  std::filesystem::path file_;
  AudioFileInfo info_;
  bool loaded_ = true;
};

}  // namespace fh
