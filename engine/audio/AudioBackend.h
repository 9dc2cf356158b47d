#pragma once
// Where sources' sounds go: the SDL_mixer device, or the null backend of headless runs and
// tests, which plays nothing but keeps every voice's position on frame time, so that a voice
// that does not loop ends once its clip's length has passed. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace fh {

using VoiceId = uint64_t;  // 0: none

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  virtual bool isNull() const = 0;

  // Makes sure the clip can play (decodes it for the device); false with `error` set.
  virtual bool prepare(AudioClip& clip, std::string& error) = 0;
  // Starts the clip from its beginning; 0 with `error` set when it cannot play.
  virtual VoiceId start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume, std::string& error) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual void pause(VoiceId voice) = 0;
  virtual void resume(VoiceId voice) = 0;
  virtual void setVolume(VoiceId voice, float volume) = 0;  // 0..1, mute already applied
  // Playing or paused, and not yet at its end.
  virtual bool active(VoiceId voice) const = 0;
  // Seconds into the clip (the null backend's frame-time count; the device's best estimate).
  virtual float position(VoiceId voice) const = 0;
  // Called once a frame with the frame time.
  virtual void advance(float dt) = 0;
  virtual size_t activeVoices() const = 0;
  // False once a device failed to open; the service then falls back to the null backend.
  virtual bool usable() { return true; }
};

std::unique_ptr<AudioBackend> makeNullAudioBackend();
// The SDL_mixer device, opened on the first prepare(), start() or usable().
std::unique_ptr<AudioBackend> makeMixerAudioBackend();

}  // namespace fh
