/*
 * Plays a clip for a game object through the audio service. play() only marks a start as pending
 * and queues the source; the service later calls commitStart(), which obtains a voice from the
 * backend. Pause, volume and position then act on that voice, and refresh() notices when it has
 * ended. The service holds plain pointers to its sources, so a source has to be forgotten there
 * before it is destroyed.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace fh {

FH_REGISTER_COMPONENT(AudioSource)

void AudioSource::reflect(Reflect<AudioSource>& r) {
  r.field("clipPath", &AudioSource::clipPath)
      .field("playOnStart", &AudioSource::playOnStart)
      .field("loop", &AudioSource::loop_)
      .field("mute", &AudioSource::mute_)
      .field("volume", &AudioSource::volume_)
      .field("pitch", &AudioSource::pitch_)
      .readable("isPlaying", [](const AudioSource& s) { return const_cast<AudioSource&>(s).isPlaying(); })
      .readable("clip", [](const AudioSource& s) { return s.clip_ ? s.clip_->name() : std::string(); })
      .handler("play", &AudioSource::play)
      .handler("pause", &AudioSource::pause)
      .handler("unPause", &AudioSource::unPause)
      .handler("stop", &AudioSource::stop);
}

AudioSource::~AudioSource() {
  // Normally gone already through onDestroyed; a source dropped outside a scene lands here.
  if (audio_ && Engine::exists() && Engine::current().findService<Audio>() == audio_) {
    stop();
    audio_->forget(*this);
  }
}

Audio* AudioSource::service() {
  if (!audio_) audio_ = &Audio::instance();
  return audio_;
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  if (state_ != State::Stopped) stop();
  clip_ = std::move(clip);
}

void AudioSource::play() {
  if (!clip_) {
    log().warn("AudioSource on {}: play without a clip", gameObject().name());
    return;
  }
  // The old voice is cut off at once, while the new one waits for the service's next commit. Until
  // then the source already reports that it is playing.
  if (voice_ && audio_) audio_->backend().stop(voice_);
  voice_ = 0;
  state_ = State::Playing;
  pending_ = true;
  service()->queueStart(*this);
}

void AudioSource::commitStart(AudioBackend& backend) {
  // stop() clears the flag but leaves the source in the service's queue, so a cancelled start
  // still arrives here.
  if (!pending_) return;
  pending_ = false;
  if (state_ == State::Stopped || !clip_) return;
  clip_->loadAudioData();  // freed data comes back for the next play
  std::string error;
  voice_ = backend.start(clip_, loop_, effectiveVolume(), error);
  if (!voice_) {
    log().error("AudioSource on {}: cannot play {}: {}", gameObject().name(), clip_->name(), error);
    state_ = State::Stopped;
    return;
  }
  // A pause() made before the commit had no voice to act on, so it takes effect now.
  if (state_ == State::Paused) backend.pause(voice_);
}

void AudioSource::pause() {
  // Brings the state up to date first, so that a voice that has already ended is not marked as
  // paused.
  refresh();
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  if (voice_) audio_->backend().pause(voice_);
}

void AudioSource::unPause() {
  refresh();
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  if (voice_) audio_->backend().resume(voice_);
}

void AudioSource::stop() {
  state_ = State::Stopped;
  pending_ = false;
  if (voice_ && audio_) audio_->backend().stop(voice_);
  voice_ = 0;
}

void AudioSource::refresh() {
  // A pending start has no voice yet and must not be taken for one that has ended.
  if (state_ == State::Stopped || pending_ || !voice_ || !audio_) return;
  if (!audio_->backend().active(voice_)) {
    state_ = State::Stopped;
    voice_ = 0;
  }
}

bool AudioSource::isPlaying() {
  refresh();
  return state_ == State::Playing;
}

bool AudioSource::isPaused() {
  refresh();
  return state_ == State::Paused;
}

float AudioSource::time() {
  refresh();
  return voice_ && audio_ ? audio_->backend().position(voice_) : 0.0f;
}

void AudioSource::setMute(bool mute) {
  mute_ = mute;
  if (voice_ && audio_) audio_->backend().setVolume(voice_, effectiveVolume());
}

void AudioSource::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (voice_ && audio_) audio_->backend().setVolume(voice_, effectiveVolume());
}

void AudioSource::backendChanged(bool serviceGone) {
  // The id belongs to the old backend and would mean nothing to the next one.
  voice_ = 0;
  // A pending start survives a change of backend and is committed on the new one; it is dropped
  // only when the service itself goes.
  if (!pending_) state_ = State::Stopped;
  if (serviceGone) {
    pending_ = false;
    state_ = State::Stopped;
    audio_ = nullptr;
  }
}

void AudioSource::onCreated() {
  if (!clip_ && !clipPath.empty()) clip_ = AudioClip::load(clipPath);
}

void AudioSource::start() {
  if (playOnStart) play();
}

void AudioSource::onDisabled() { stop(); }

void AudioSource::onDestroyed() {
  stop();
  if (audio_) audio_->forget(*this);
  // With no service left here, the destructor skips its own clean-up.
  audio_ = nullptr;
}

}  // namespace fh
