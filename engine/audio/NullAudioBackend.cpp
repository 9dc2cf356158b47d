/*
 * Keeps time for sounds without playing them. Each started clip becomes a voice whose position
 * moves only in advance(), which ends it at the clip's length or wraps it when looping, so callers
 * still see sounds run and finish. Voices stay sorted by id, and find() relies on that for its
 * binary search.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace fh {

namespace {

class NullAudioBackend final : public AudioBackend {
public:
  const char* name() const override { return "null"; }
  bool isNull() const override { return true; }

  bool prepare(AudioClip& clip, std::string&) override {
    clip.loadAudioData();
    return true;
  }

  VoiceId start(const std::shared_ptr<AudioClip>& clip, bool loop, float, std::string& error) override {
    if (!clip) {
      error = "no clip";
      return 0;
    }
    // The result is ignored because this prepare() cannot report failure.
    prepare(*clip, error);
    VoiceId id = ++lastId_;
    voices_.push_back(Voice{id, clip->length(), loop, 0.0f, false});  // ids only grow: still sorted
    return id;
  }

  void stop(VoiceId v) override {
    // Turns the found pointer back into an index for erase, which keeps the rest in id order.
    if (Voice* voice = find(v)) voices_.erase(voices_.begin() + (voice - voices_.data()));
  }
  void pause(VoiceId v) override {
    if (Voice* voice = find(v)) voice->paused = true;
  }
  void resume(VoiceId v) override {
    if (Voice* voice = find(v)) voice->paused = false;
  }
  void setVolume(VoiceId, float) override {}
  bool active(VoiceId v) const override { return find(v) != nullptr; }
  float position(VoiceId v) const override {
    const Voice* voice = find(v);
    return voice ? voice->position : 0.0f;
  }

  void advance(float dt) override {
    // Compacts in place: kept never passes the voice being read, so no unread voice is overwritten
    // and the order holds.
    size_t kept = 0;
    for (Voice& v : voices_) {
      if (!v.paused) v.position += dt;
      if (v.position >= v.length) {
        if (!v.loop) continue;
        // With length 2, position 2.5 wraps to 0.5. A looping clip of length 0 stays at 0 instead
        // of reaching fmod with a zero divisor.
        v.position = v.length > 0 ? std::fmod(v.position, v.length) : 0.0f;
      }
      voices_[kept++] = v;
    }
    voices_.resize(kept);
  }

  size_t activeVoices() const override { return voices_.size(); }

private:
  // In id order, in a list that keeps its room: starting a sound takes no heap block.
  struct Voice {
    VoiceId id;
    float length;
    bool loop;
    float position;
    bool paused;
  };
  std::vector<Voice> voices_;
  VoiceId lastId_ = 0;

  Voice* find(VoiceId id) {
    auto it = std::lower_bound(voices_.begin(), voices_.end(), id, [](const Voice& v, VoiceId i) { return v.id < i; });
    return it != voices_.end() && it->id == id ? &*it : nullptr;
  }
  // Borrows the other overload's search, which changes nothing in the object.
  const Voice* find(VoiceId id) const { return const_cast<NullAudioBackend*>(this)->find(id); }
};

}  // namespace

std::unique_ptr<AudioBackend> makeNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

}  // namespace fh
