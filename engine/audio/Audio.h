#pragma once
// The audio service: owns the backend (SDL_mixer, or the null backend when the platform is
// headless), starts what sources asked to play, keeps voices' time, and runs music-file loads
// whose results arrive in a later frame. Stepped late in the frame. Main thread only.
// Rules: engine/audio/README.md.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/engine.h"

namespace fh {

class AudioSource;

class Audio : public System {
public:
  explicit Audio(Engine& engine);
  ~Audio() override;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // The service of the running engine.
  static Audio& instance();

  // Chosen on first use: the null backend for a headless platform, the device otherwise (the
  // null one after all when the device cannot be opened).
  AudioBackend& backend();
  // Replaces the backend (tests, or a device appearing); every source stops.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  bool usesNullBackend() { return backend().isNull(); }

  // Loads a local music file in a later frame and hands over the clip, or none and the reason.
  using MusicFileDone = std::function<void(std::shared_ptr<AudioClip> clip, const std::string& error)>;
  void requestMusicFile(const std::filesystem::path& file, AudioFormat format, MusicFileDone done);
  size_t pendingRequests() const { return requests_.size(); }

  void step(Engine& engine, float dt) override;
  // In the background every playing source pauses; coming back resumes those.
  void suspended(Engine& engine, bool suspended) override;

  // --- used by AudioSource ---
  void queueStart(AudioSource& source);
  void forget(AudioSource& source);

private:
  struct Request {
    std::filesystem::path file;
    AudioFormat format;
    MusicFileDone done;
    long frame;
  };
  void commitStarts();
  void deliverRequests();

  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;        // every source that has played on this service
  std::vector<AudioSource*> pendingStarts_;  // asked to play this frame
  std::vector<AudioSource*> committing_;     // those being started now
  std::vector<AudioSource*> pausedAway_;     // paused when the game went to the background
  std::vector<Request> requests_;
};

}  // namespace fh
