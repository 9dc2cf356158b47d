/*
 * Emits and moves particles, reads their presets, and keeps lists of the enabled particle systems
 * and blob shadows. When a system is created it seeds its random generator, copies its preset's
 * values over its fields and may start playing. From then on simulate ages the live particles,
 * removes the expired ones and, while the system is emitting, walks through the cycle and calls
 * spawn for bursts and for the steady rate. Stopping ends emission only; particles already out
 * live on unless cleared.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <map>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/RenderSettings.h"

namespace fh {

namespace {
std::vector<ParticleSystem*>& particleSystemRegistry() {
  static std::vector<ParticleSystem*> r;
  return r;
}
std::vector<BlobShadow*>& shadows() {
  static std::vector<BlobShadow*> r;
  return r;
}
// Advanced by every system created, so systems made one after another start from different seeds,
// and the same order of creation gives the same seeds.
uint32_t g_seed = 0x9e3779b9u;

// A preset file parsed once: its keys, or none when it was broken (reported once).
struct Preset {
  bool ok = false;
  nlohmann::json fields;
};
std::map<std::string, Preset>& presets() {
  static std::map<std::string, Preset> p;
  return p;
}

template <class T>
void eraseFrom(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

float densityScale() { return RenderSettings::current().quality().particleDensity; }

}  // namespace

FH_REGISTER_COMPONENT(ParticleSystem)
FH_REGISTER_COMPONENT(BlobShadow)

void ParticleSystem::reflect(Reflect<ParticleSystem>& r) {
  // Apart from "preset", the fields registered here are also the keys a preset file may set,
  // because applyPreset looks them up by name in this class.
  r.field("preset", &ParticleSystem::preset)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("loop", &ParticleSystem::loop)
      .field("duration", &ParticleSystem::duration)
      .field("rateOverTime", &ParticleSystem::rateOverTime)
      .field("bursts", &ParticleSystem::bursts)
      .field("startLifetime", &ParticleSystem::startLifetime)
      .field("startSpeed", &ParticleSystem::startSpeed)
      .field("startSize", &ParticleSystem::startSize)
      .field("startColor", &ParticleSystem::startColor)
      .field("startColor2", &ParticleSystem::startColor2)
      .field("endColor", &ParticleSystem::endColor)
      .field("endSize", &ParticleSystem::endSize)
      .field("gravity", &ParticleSystem::gravity)
      .field("drag", &ParticleSystem::drag)
      .field("shape", &ParticleSystem::shape)
      .field("shapeRadius", &ParticleSystem::shapeRadius)
      .field("coneAngle", &ParticleSystem::coneAngle)
      .field("worldSpace", &ParticleSystem::worldSpace)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("additive", &ParticleSystem::additive)
      .field("sprite", &ParticleSystem::sprite)
      .readable("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); })
      .readable("particleCount", [](const ParticleSystem& p) { return static_cast<int>(p.particleCount()); })
      .handler("play", &ParticleSystem::play)
      .handler("stop", &ParticleSystem::stopEmitting)
      .handler("clear", &ParticleSystem::clear);
}

const std::vector<ParticleSystem*>& ParticleSystem::all() { return particleSystemRegistry(); }
// Systems already created keep the values they copied; only presets applied later are parsed
// again.
void ParticleSystem::clearPresetCache() { presets().clear(); }

int ParticleSystem::spriteIndex() const {
  if (sprite == "disc") return 1;
  if (sprite == "star") return 2;
  return 0;
}

// An xorshift step, which needs a state other than zero because zero would stay zero. The 24 bits
// kept fit a float exactly, so the result covers 0 up to but not including 1.
float ParticleSystem::random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

// Keys in the preset overwrite what the component holds, and fields the preset leaves out keep
// their values. A failed preset is cached as well, so later systems go straight to the magenta
// placeholder without reading the file again.
void ParticleSystem::applyPreset() {
  if (preset.empty()) return;
  auto& cache = presets();
  auto it = cache.find(preset);
  if (it == cache.end()) {
    Preset p;
    std::string err;
    auto text = resources().readText(preset, {".json"});
    if (!text) {
      err = "missing";
    } else {
      JsonParse parsed = parseJson(*text);
      p.fields = std::move(parsed.value);
      if (!parsed) err = parsed.message;
      else if (!p.fields.is_object()) err = "a particle preset must be a JSON object";
      else {
        // Check every key on a scratch copy so that one bad value rejects the whole file.
        ParticleSystem scratch;
        FieldContext ctx;
        ctx.file = preset;
        // Work that a field setter wants to put off is dropped here, as the scratch object is gone
        // once the check ends.
        ctx.defer = [](std::function<void()>) {};
        for (auto f = p.fields.begin(); f != p.fields.end() && err.empty(); ++f) {
          const FieldInfo* info = staticClass().findField(f.key());
          if (f.key() == "comment") continue;
          // A preset may not name another preset, so "preset" is refused like an unknown key.
          if (!info || !info->set || f.key() == "preset") err = "unknown key \"" + f.key() + "\"";
          else if (std::string e; !info->set(scratch, &f.value(), ctx, e)) err = "\"" + f.key() + "\": " + e;
        }
      }
    }
    if (!err.empty() && text) log().error("particle preset {}: {}; drawn magenta", preset, err);
    p.ok = err.empty();
    it = cache.emplace(preset, std::move(p)).first;
  }
  if (!it->second.ok) {
    placeholder_ = true;
    return;
  }
  FieldContext ctx;
  ctx.file = preset;
  ctx.defer = [](std::function<void()>) {};
  for (auto f = it->second.fields.begin(); f != it->second.fields.end(); ++f) {
    if (f.key() == "comment") continue;
    std::string e;
    // No checks are needed in this pass: the scratch run has already found every key and accepted
    // its value.
    staticClass().findField(f.key())->set(*this, &f.value(), ctx, e);
  }
}

void ParticleSystem::onCreated() {
  // Setting the lowest bit keeps the generator's state from being zero.
  rng_ = (g_seed += 0x6d2b79f5u) | 1u;
  // The preset has to come before play(), which sorts the bursts the preset may have just
  // replaced.
  applyPreset();
  if (playOnAwake) play();
}

void ParticleSystem::onEnabled() { particleSystemRegistry().push_back(this); }
void ParticleSystem::onDisabled() { eraseFrom(particleSystemRegistry(), this); }
void ParticleSystem::onDestroyed() { eraseFrom(particleSystemRegistry(), this); }

// Calling this while emitting changes nothing; the cycle restarts only from a stopped state. The
// bursts are sorted because simulate steps through them with an index that only moves forward
// within a cycle.
void ParticleSystem::play() {
  if (!emitting_) {
    std::stable_sort(bursts.begin(), bursts.end(), [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    cycleTime_ = 0;
    nextBurst_ = 0;
    rateCarry_ = 0;
  }
  emitting_ = true;
}

void ParticleSystem::stop(bool clearParticles) {
  emitting_ = false;
  if (clearParticles) particles_.clear();
}

void ParticleSystem::clear() { particles_.clear(); }

// Works whether or not the system is playing. The count is not scaled by the density setting, but
// the limit in spawn applies.
void ParticleSystem::emit(int count) { spawn(count); }

void ParticleSystem::spawn(int count) {
  // With maxParticles 100 and 90 alive, a request for 20 is cut to 10. A limit of zero or less
  // leaves no room and returns before the cast to size_t.
  int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
  count = std::min(count, room);
  if (count <= 0) return;
  // Room for all of them at once: a playing system takes no heap block frame after frame.
  if (particles_.capacity() < static_cast<size_t>(maxParticles)) particles_.reserve(static_cast<size_t>(maxParticles));
  Mat4 toWorld = transform().localToWorldMatrix();
  Quat rot = transform().rotation();
  for (int i = 0; i < count; ++i) {
    Vec3 dir;
    if (shape == "cone" || shape == "circle") {
      float a = 2 * kPi * random01();
      // The angle is measured from the local y axis. A circle uses 90 degrees, which lays the
      // directions flat in the xz plane.
      float spread = shape == "circle" ? 90.0f : coneAngle * random01();
      float s = std::sin(spread * kDeg2Rad), c = std::cos(spread * kDeg2Rad);
      dir = {s * std::cos(a), c, s * std::sin(a)};
    } else if (shape == "point") {
      dir = Vec3::up();
    } else {
      // Points outside the unit ball are drawn again so that directions do not crowd towards the
      // cube's corners, and points close to the centre because they normalize poorly. Unrecognised
      // shape names end up here too and act as a sphere.
      do {
        dir = {random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1};
      } while (dir.lengthSquared() > 1 || dir.lengthSquared() < 1e-4f);
      dir = dir.normalized();
      if (shape == "hemisphere") dir.y = std::fabs(dir.y);
    }
    Vec3 local = shape == "point" ? Vec3{} : dir * (shapeRadius * random01());
    // The cosine of 90 degrees is not exactly zero in floats, so the small remainder in height is
    // removed.
    if (shape == "circle") local.y = 0;
    Particle p;
    p.position = worldSpace ? toWorld.transformPoint(local) : local;
    // Velocity is only rotated, not taken through the matrix, so the object's scale does not
    // change the speed.
    p.velocity = (worldSpace ? rot * dir : dir) * range(startSpeed);
    p.life = std::max(0.01f, range(startLifetime));
    p.size = range(startSize);
    Color c = startColor;
    if (startColor2.set) {
      // One random value serves all four channels, so the colour lies on the line between the two:
      // red 0 and 1 with t 0.25 gives 0.25.
      float t = random01();
      Color d = startColor2.value;
      c = {c.r + (d.r - c.r) * t, c.g + (d.g - c.g) * t, c.b + (d.b - c.b) * t, c.a + (d.a - c.a) * t};
    }
    if (placeholder_) c = {1, 0, 1, 1};
    p.startColor = c;
    // Without an end colour the particle ends in its own colour with alpha 0.
    p.endColor = endColor.set && !placeholder_ ? endColor.value : Color{c.r, c.g, c.b, 0};
    particles_.push_back(p);
  }
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0) return;
  // Age and move the live particles.
  float keep = std::max(0.0f, 1 - drag * dt);
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    // The factor is held at zero or above, since a large drag * dt would otherwise turn the
    // velocity round. Drag 5 with dt 0.1 leaves half the speed.
    p.velocity *= keep;
    p.position += p.velocity * dt;
  }
  // Expired particles go before anything is spawned, which frees their room under maxParticles for
  // this step.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
                   particles_.end());
  if (!emitting_) return;
  float density = densityScale();
  float cycle = std::max(0.01f, duration);
  float remaining = dt;
  // Splits dt at the ends of cycles. With duration 1, cycleTime_ 0.9 and dt 0.3, the first pass
  // covers 0.1 and closes the cycle; a looping system spends the other 0.2 in the next one, while
  // the rest is dropped when it does not loop.
  while (remaining > 0 && emitting_) {
    float step = std::min(remaining, cycle - cycleTime_);
    float end = cycleTime_ + step;
    bool cycleDone = end >= cycle - 1e-6f;
    // The end of the cycle also releases bursts timed at or after the duration, so none is
    // skipped.
    while (nextBurst_ < bursts.size() && (bursts[nextBurst_].time < end || cycleDone)) {
      int n = bursts[nextBurst_].count;
      // Scaling never removes a burst entirely: 3 particles at density 0.25 truncate to 0 and are
      // raised to 1.
      if (n > 0) spawn(std::max(1, static_cast<int>(static_cast<float>(n) * density)));
      ++nextBurst_;
    }
    // Fractions of a particle are carried over, or low rates would emit nothing. Rate 10 at
    // density 1 with steps of 0.03 adds 0.3 each time, so the fourth step emits one and keeps 0.2.
    rateCarry_ += rateOverTime * density * step;
    int n = static_cast<int>(rateCarry_);
    rateCarry_ -= static_cast<float>(n);
    if (n > 0) spawn(n);
    cycleTime_ = end;
    remaining -= step;
    if (cycleDone) {
      cycleTime_ = 0;
      nextBurst_ = 0;
      if (!loop) emitting_ = false;
    }
  }
}

void BlobShadow::reflect(Reflect<BlobShadow>& r) {
  r.field("radius", &BlobShadow::radius).field("opacity", &BlobShadow::opacity).field("offset", &BlobShadow::offset);
}
const std::vector<BlobShadow*>& BlobShadow::all() { return shadows(); }
void BlobShadow::onEnabled() { shadows().push_back(this); }
void BlobShadow::onDisabled() { eraseFrom(shadows(), this); }

}  // namespace fh
