#pragma once
// Particle systems: camera-facing soft billboards, emitted in bursts and continuously, with
// colour and size over their life, gravity and drag. The simulation runs in the frame update
// (headless too, so play/stop/isPlaying behave the same without a window).
//
// Settings come from the component's fields, or from a preset file `preset` ("Particles/<name>",
// a JSON object with the same keys) whose values replace the fields it names.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/render/MeshRenderer.h"

namespace fh {

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 10;
};

template <>
struct FieldCodec<ParticleBurst> {
  static bool fromJson(const nlohmann::json& j, ParticleBurst& out, FieldContext&, std::string& err) {
    if (!j.is_object() || !j.contains("count") || !j["count"].is_number_integer() || j["count"].get<int>() < 0) {
      err = "a burst is {\"time\": seconds, \"count\": particles}";
      return false;
    }
    out.count = j["count"].get<int>();
    out.time = j.contains("time") && j["time"].is_number() ? j["time"].get<float>() : 0;
    return true;
  }
  static Value toValue(const ParticleBurst& b) { return Value(b.count); }
};

struct Particle {
  Vec3 position, velocity;
  float age = 0, life = 1, size = 0.2f;
  Color startColor, endColor;
};

class ParticleSystem : public Component {
  FH_COMPONENT(ParticleSystem, Component)
public:
  std::string preset;
  bool playOnAwake = true;
  bool loop = true;
  float duration = 1;        // one emission cycle
  float rateOverTime = 10;   // particles per second while playing
  std::vector<ParticleBurst> bursts;
  Vec2 startLifetime{0.8f, 1.2f};  // random between the two
  Vec2 startSpeed{1, 2};
  Vec2 startSize{0.15f, 0.3f};
  Color startColor{1, 0.9f, 0.5f, 1};
  ColorOverride startColor2;  // when set, each particle starts between the two colours
  ColorOverride endColor;     // colour at the end of life; unset: the start colour faded out
  float endSize = 1;          // size at the end of life, times the start size
  float gravity = 0;          // downward acceleration, units per second squared
  float drag = 0;             // fraction of speed lost per second
  std::string shape = "sphere";  // "sphere", "hemisphere", "cone" (about +y), "circle" (flat, outwards), "point"
  float shapeRadius = 0;         // emission volume
  float coneAngle = 25;
  bool worldSpace = true;        // particles stay where they were emitted when the object moves
  int maxParticles = 300;
  bool additive = true;          // glows add light; otherwise they blend over
  std::string sprite = "glow";   // "glow" (soft), "disc" (hard edge), "star"

  void play();
  void stop(bool clearParticles = false);  // stops emitting; live particles fade out unless cleared
  void stopEmitting() { stop(false); }
  void clear();
  void emit(int count);  // emits at once, outside the cycle
  // True from play() while emitting or while particles still live.
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isEmitting() const { return emitting_; }
  size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  bool placeholder() const { return placeholder_; }  // broken preset: drawn magenta
  int spriteIndex() const;

  // Advances the simulation (called from update with the frame time; tests may call it).
  void simulate(float dt);

  void onCreated() override;
  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;
  void update() override { simulate(Time::deltaTime()); }

  static const std::vector<ParticleSystem*>& all();
  static void clearPresetCache();
  static void reflect(Reflect<ParticleSystem>& r);

private:
  std::vector<Particle> particles_;
  bool emitting_ = false;
  bool placeholder_ = false;
  float cycleTime_ = 0;
  float rateCarry_ = 0;
  size_t nextBurst_ = 0;
  uint32_t rng_ = 0;
  void applyPreset();
  float random01();
  float range(Vec2 r) { return r.x + (r.y - r.x) * random01(); }
  void spawn(int count);
};

// A soft dark disc on the floor under a character, at the object's feet.
class BlobShadow : public Component {
  FH_COMPONENT(BlobShadow, Component)
public:
  float radius = 0.5f;   // times the object's x scale
  float opacity = 0.5f;
  Vec3 offset{0, 0.03f, 0};

  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override { onDisabled(); }
  static const std::vector<BlobShadow*>& all();
  static void reflect(Reflect<BlobShadow>& r);
};

}  // namespace fh
