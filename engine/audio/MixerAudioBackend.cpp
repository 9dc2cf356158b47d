/*
 * Plays clips through SDL_mixer, opening the device on first use. Streamed clips share the one
 * music stream; other clips take a mixer channel each. A voice counts as playing only while its
 * entry in voices_ and the owner record of its stream or channel both carry its id, so an old id
 * cannot pause or stop a newer sound. advance() has to run as time passes: it moves the positions
 * and removes voices the mixer has finished. Decoded data lives on the clip and is tracked weakly
 * here, so closing can free it before the device goes.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/log.h"

namespace fh {

namespace {

constexpr int kInitialChannels = 16;
unsigned g_deviceGeneration = 0;  // bumped on every opening, so data from an earlier one is reloaded

// The cast drops the fraction: with a maximum of 128, 0.5 gives 64 and 0.999 gives 127.
int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME); }

}  // namespace

class MixerAudioBackend final : public AudioBackend {
public:
  ~MixerAudioBackend() override { close(); }

  const char* name() const override { return "SDL_mixer"; }
  bool isNull() const override { return false; }
  // Asking has a side effect: it opens the device if nothing has yet. After one failure the answer
  // stays false for this object.
  bool usable() override {
    open();
    return !failed_;
  }

  bool prepare(AudioClip& clip, std::string& error) override {
    if (!open()) {
      error = "no audio device";
      return false;
    }
    // Data decoded under an earlier opening carries an older generation and is decoded again
    // rather than reused.
    if (clip.backendData && clip.backendGeneration == g_deviceGeneration) {
      clip.loadAudioData();
      return true;
    }
    const std::string file = clip.file().string();
    if (clip.streamed()) {
      Mix_Music* m = Mix_LoadMUS(file.c_str());
      if (!m) {
        error = std::string("cannot decode ") + file + ": " + Mix_GetError();
        return false;
      }
      clip.backendData = std::shared_ptr<Mix_Music>(m, Mix_FreeMusic);
    } else {
      Mix_Chunk* c = Mix_LoadWAV(file.c_str());
      if (!c) {
        error = std::string("cannot decode ") + file + ": " + Mix_GetError();
        return false;
      }
      clip.backendData = std::shared_ptr<Mix_Chunk>(c, Mix_FreeChunk);
    }
    clip.backendGeneration = g_deviceGeneration;
    clip.loadAudioData();
    // The sweep waits for 64 entries so that most loads skip it; the lists can still grow past 64
    // while the data stays in use.
    if (prepared_.size() >= 64) forgetFreed();
    prepared_.push_back(std::weak_ptr<void>(clip.backendData));
    preparedClips_.push_back(&clip);
    return true;
  }

  VoiceId start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume, std::string& error) override {
    if (!clip) {
      error = "no clip";
      return 0;
    }
    if (!prepare(*clip, error)) return 0;
    Voice v;
    v.clip = clip;
    v.data = clip->backendData;  // keeps the samples alive while the voice plays, even if the clip frees them
    v.loop = loop;
    v.length = clip->length();
    // Counting up before use keeps 0 free to mean "no voice", both as the failure result and in
    // the owner records.
    VoiceId id = ++lastId_;
    if (clip->streamed()) {
      Mix_VolumeMusic(mixVolume(volume));
      // The two play calls count differently: music takes the number of plays (1 is once), a
      // channel takes the number of repeats (0 is once). -1 loops forever in both.
      if (Mix_PlayMusic(static_cast<Mix_Music*>(v.data.get()), loop ? -1 : 1) != 0) {
        error = std::string("cannot play ") + clip->name() + ": " + Mix_GetError();
        return 0;
      }
      v.music = true;
      // The new music has already replaced the old stream, so the earlier voice goes, and its id
      // reads as inactive from here on.
      if (musicOwner_) voices_.erase(musicOwner_);  // one music stream at a time
      musicOwner_ = id;
    } else {
      int ch = freeChannel();
      Mix_Volume(ch, mixVolume(volume));
      if (Mix_PlayChannel(ch, static_cast<Mix_Chunk*>(v.data.get()), loop ? -1 : 0) < 0) {
        error = std::string("cannot play ") + clip->name() + ": " + Mix_GetError();
        return 0;
      }
      v.channel = ch;
      // The channel's last voice may have ended without advance() having removed it yet.
      // Overwriting the owner makes that old id fail owns().
      channelOwner_[static_cast<size_t>(ch)] = id;
    }
    voices_[id] = std::move(v);
    return id;
  }

  void stop(VoiceId id) override {
    // A voice that lost its channel or stream is only forgotten; halting here would cut off the
    // sound that took its place.
    if (!owns(id)) {
      voices_.erase(id);
      return;
    }
    Voice& v = voices_[id];
    if (v.music) {
      Mix_HaltMusic();
      musicOwner_ = 0;
    } else {
      Mix_HaltChannel(v.channel);
      channelOwner_[static_cast<size_t>(v.channel)] = 0;
    }
    // Erased after the halt, because this entry may hold the last reference to the samples being
    // played.
    voices_.erase(id);
  }

  void pause(VoiceId id) override {
    if (!owns(id)) return;
    Voice& v = voices_[id];
    // The flag freezes the position in advance(), which counts time itself and does not ask the
    // mixer.
    v.paused = true;
    if (v.music) Mix_PauseMusic();
    else Mix_Pause(v.channel);
  }

  void resume(VoiceId id) override {
    if (!owns(id)) return;
    Voice& v = voices_[id];
    v.paused = false;
    if (v.music) Mix_ResumeMusic();
    else Mix_Resume(v.channel);
  }

  void setVolume(VoiceId id, float volume) override {
    if (!owns(id)) return;
    Voice& v = voices_[id];
    if (v.music) Mix_VolumeMusic(mixVolume(volume));
    else Mix_Volume(v.channel, mixVolume(volume));
  }

  bool active(VoiceId id) const override {
    auto it = voices_.find(id);
    if (it == voices_.end() || !owns(id)) return false;
    // The mixer reports paused sounds as playing, so a paused voice stays active and keeps its
    // channel.
    return it->second.music ? Mix_PlayingMusic() != 0 : Mix_Playing(it->second.channel) != 0;
  }

  float position(VoiceId id) const override {
    auto it = voices_.find(id);
    return it == voices_.end() ? 0.0f : it->second.position;
  }

  void advance(float dt) override {
    for (auto it = voices_.begin(); it != voices_.end();) {
      if (!active(it->first)) {
        // The owner record is cleared only if it still names this voice; a newer sound may have
        // taken the channel since.
        if (it->second.music && musicOwner_ == it->first) musicOwner_ = 0;
        else if (!it->second.music && channelOwner_[static_cast<size_t>(it->second.channel)] == it->first)
          channelOwner_[static_cast<size_t>(it->second.channel)] = 0;
        it = voices_.erase(it);
        continue;
      }
      Voice& v = it->second;
      if (!v.paused) v.position += dt;
      // Wraps a looping position: length 2 and position 2.5 give 0.5. The length check keeps fmod
      // from dividing by zero.
      if (v.loop && v.length > 0 && v.position >= v.length) v.position = std::fmod(v.position, v.length);
      ++it;
    }
  }

  size_t activeVoices() const override {
    size_t n = 0;
    for (auto& [id, v] : voices_) n += active(id) ? 1 : 0;
    return n;
  }

private:
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<void> data;
    int channel = -1;
    bool music = false;
    bool loop = false;
    bool paused = false;
    float length = 0;
    float position = 0;
  };

  bool open() {
    if (open_) return true;
    // A failed opening is not tried again, so the error is logged once and not at every sound.
    if (failed_) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log().error("audio: cannot start SDL audio ({}); sounds stay silent", SDL_GetError());
      failed_ = true;
      return false;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);  // a missing decoder shows up as a failed load of that file
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      log().error("audio: cannot open the audio device ({}); sounds stay silent", Mix_GetError());
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      failed_ = true;
      return false;
    }
    // Sized by what the mixer really allocated, which can differ from the number asked for.
    channelOwner_.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
    ++g_deviceGeneration;
    open_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    log().info("audio: device open ({}, {} channels)", driver ? driver : "?", channelOwner_.size());
    return true;
  }

  void close() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Voices hold clips and data, so they go first. After that, data that can still be locked is
    // normally held by its clip, and only then is the raw clip pointer followed below.
    voices_.clear();
    // Free what this opening decoded while the device is still there; later plays reload.
    for (size_t i = 0; i < prepared_.size(); ++i)
      if (auto data = prepared_[i].lock()) {
        AudioClip* clip = preparedClips_[i];
        // The clip may have been given other data since; only the data recorded here is dropped.
        if (clip->backendData == data) clip->backendData.reset();
      }
    prepared_.clear();
    preparedClips_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
  }

  // Packs both lists in step, since entry i of one belongs to entry i of the other. With live,
  // freed, live, the third pair moves to index 1 and both shrink to 2.
  void forgetFreed() {
    size_t out = 0;
    for (size_t i = 0; i < prepared_.size(); ++i)
      if (!prepared_[i].expired()) {
        prepared_[out] = prepared_[i];
        preparedClips_[out] = preparedClips_[i];
        ++out;
      }
    prepared_.resize(out);
    preparedClips_.resize(out);
  }

  // A channel that is not playing (or paused); the mixer grows when every one is busy.
  int freeChannel() {
    for (size_t i = 0; i < channelOwner_.size(); ++i)
      if (!Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    int n = static_cast<int>(channelOwner_.size());
    // Doubling from 16 gives 32 channels, and the first new one, 16, is returned.
    channelOwner_.resize(static_cast<size_t>(Mix_AllocateChannels(n * 2)), 0);
    return n;
  }

  bool owns(VoiceId id) const {
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    if (it->second.music) return musicOwner_ == id;
    return channelOwner_[static_cast<size_t>(it->second.channel)] == id;
  }

  bool open_ = false;
  bool failed_ = false;
  std::map<VoiceId, Voice> voices_;
  // Indexed by mixer channel; 0 means that no voice owns it.
  std::vector<VoiceId> channelOwner_;
  VoiceId musicOwner_ = 0;
  VoiceId lastId_ = 0;
  std::vector<std::weak_ptr<void>> prepared_;
  std::vector<AudioClip*> preparedClips_;
};

std::unique_ptr<AudioBackend> makeMixerAudioBackend() { return std::make_unique<MixerAudioBackend>(); }

}  // namespace fh
