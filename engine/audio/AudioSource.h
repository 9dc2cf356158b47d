#pragma once
// A sound player on a scene object. play() restarts the clip from its beginning; the sound
// starts at the end of the frame, so the loop flag and volume set right after play() apply to
// it. isPlaying() is true from play() until stop() or the clip's end (a paused source is not
// playing). Pitch is kept but not applied: the mixer has no resampling per channel.
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace fh {

class Audio;

class AudioSource : public Component {
  FH_COMPONENT(AudioSource, Component)

public:
  AudioSource() = default;
  ~AudioSource() override;

  // Template fields.
  std::string clipPath;      // resource path loaded when the object is created
  bool playOnStart = false;  // play before the first frame update

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // A different clip stops what is playing.
  void setClip(std::shared_ptr<AudioClip> clip);

  void play();
  void pause();    // only while playing
  void unPause();  // only while paused
  void stop();
  bool isPlaying();
  bool isPaused();
  float time();  // seconds into the clip

  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  bool mute() const { return mute_; }
  void setMute(bool mute);
  float volume() const { return volume_; }
  void setVolume(float volume);  // clamped to 0..1
  float pitch() const { return pitch_; }
  void setPitch(float pitch) { pitch_ = pitch; }

  void onCreated() override;
  void start() override;
  void onDisabled() override;
  void onDestroyed() override;

  static void reflect(Reflect<AudioSource>& r);

  // --- used by Audio ---
  void commitStart(AudioBackend& backend);
  void backendChanged(bool serviceGone = false);

private:
  enum class State { Stopped, Playing, Paused };
  Audio* service();
  void refresh();
  float effectiveVolume() const { return mute_ ? 0.0f : volume_; }

  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  bool mute_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  State state_ = State::Stopped;
  bool pending_ = false;  // play() called, sound starts at the end of the frame
  VoiceId voice_ = 0;
  Audio* audio_ = nullptr;  // the service this source registered with
};

}  // namespace fh
