#include "engine/audio/Audio.h"

#include <algorithm>
#include <exception>

#include "engine/audio/AudioSource.h"
#include "engine/core/log.h"

namespace fh {

Audio::Audio(Engine& engine) : engine_(engine) { engine_.addSystem(FramePhase::LateUpdate, this); }

Audio::~Audio() {
  engine_.removeSystem(this);
  for (AudioSource* s : sources_) s->backendChanged(true);
}

Audio& Audio::instance() { return Engine::current().service<Audio>(); }

AudioBackend& Audio::backend() {
  if (!backend_) {
    if (engine_.platform().headless()) backend_ = makeNullAudioBackend();
    else backend_ = makeMixerAudioBackend();
    if (!backend_->usable()) {
      log().warn("audio: using the silent backend");
      backend_ = makeNullAudioBackend();
    }
  }
  return *backend_;
}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
  // Sources asked to play this frame start on the new backend; the others stop.
  for (AudioSource* s : sources_) s->backendChanged();
  backend_ = std::move(backend);
  if (backend_ && !backend_->usable()) {
    log().warn("audio: the {} backend cannot play; using the silent backend", backend_->name());
    backend_ = makeNullAudioBackend();
  }
}

void Audio::queueStart(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
  if (std::find(pendingStarts_.begin(), pendingStarts_.end(), &source) == pendingStarts_.end())
    pendingStarts_.push_back(&source);
}

void Audio::forget(AudioSource& source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
  pendingStarts_.erase(std::remove(pendingStarts_.begin(), pendingStarts_.end(), &source), pendingStarts_.end());
  pausedAway_.erase(std::remove(pausedAway_.begin(), pausedAway_.end(), &source), pausedAway_.end());
}

void Audio::suspended(Engine&, bool suspended) {
  if (suspended) {
    for (AudioSource* s : sources_)
      if (s->isPlaying()) {
        s->pause();
        pausedAway_.push_back(s);
      }
    return;
  }
  auto away = std::move(pausedAway_);
  pausedAway_.clear();
  for (AudioSource* s : away) s->unPause();
}

void Audio::requestMusicFile(const std::filesystem::path& file, AudioFormat format, MusicFileDone done) {
  requests_.push_back(Request{file, format, std::move(done), engine_.frameCount()});
}

void Audio::step(Engine&, float dt) {
  // Time first: what starts now begins at 0 and gets its first frame time next frame.
  backend().advance(dt);
  commitStarts();
  deliverRequests();
}

void Audio::commitStarts() {
  // Taken out first (a start may ask for another, for the next frame); both lists keep their room.
  std::swap(committing_, pendingStarts_);
  for (AudioSource* s : committing_) s->commitStart(backend());
  committing_.clear();
}

void Audio::deliverRequests() {
  // Only requests from earlier frames: the result always arrives in a later frame than the ask.
  std::vector<Request> due;
  for (auto it = requests_.begin(); it != requests_.end();) {
    if (it->frame < engine_.frameCount()) {
      due.push_back(std::move(*it));
      it = requests_.erase(it);
    } else {
      ++it;
    }
  }
  for (Request& r : due) {
    std::string error;
    auto clip = AudioClip::fromFile(r.file, r.format, error);
    if (clip && !backend().prepare(*clip, error)) clip.reset();
    if (!r.done) continue;
    try {
      r.done(clip, clip ? std::string() : error);
    } catch (const std::exception& e) {
      log().error("audio: music file callback for {} failed: {}", r.file.string(), e.what());
    } catch (...) {
      log().error("audio: music file callback for {} failed", r.file.string());
    }
  }
}

}  // namespace fh
