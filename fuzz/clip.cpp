// The animation readers: a clip, and the same text as an animator controller; every track of a
// clip read is sampled across its length and beyond.
#include <string>

#include "engine/anim/AnimationClip.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fh::fuzz::engine();
  const std::string text(fh::fuzz::text(data, size));
  if (auto clip = fh::AnimationClip::parse(text, "Anims/Fuzz/Input")) {
    for (const fh::AnimationTrack& track : clip->tracks)
      for (float t : {-1.0f, 0.0f, clip->length * 0.5f, clip->length, clip->length + 1.0f}) (void)track.sample(t);
  }
  (void)fh::AnimatorController::parse(text, "Anims/Fuzz/Input");
  return 0;
}
