#pragma once
// Area 0x301's own effect updates (effect family 0xff: the update is the area's own), their
// per-particle steps and the screen flash of event E301C. The kind byte (the id's top byte)
// picks the emitter.
#include <cstdint>

struct EffectInstance;
struct ParticleEntry;

// The effects of E301B's controller (update a) and of E301C's (update b).
inline constexpr uint32_t kAscr301PointsId = 0x00ff0000;  // a: described effect at joint 15
inline constexpr uint32_t kAscr301RingId = 0x01ff0002;
inline constexpr uint32_t kAscr301TrailId = 0x02ff0002;
inline constexpr uint32_t kAscr301ImpactId = 0x03ff0000;
inline constexpr uint32_t kAscr301BodySmokeId = 0x00ff0005;  // b kinds 0-7
inline constexpr uint32_t kAscr301BodyGlowId = 0x01ff0002;
inline constexpr uint32_t kAscr301FallId = 0x02ff0005;
inline constexpr uint32_t kAscr301FallBrightId = 0x03ff0002;
inline constexpr uint32_t kAscr301SpreadId = 0x04ff0002;
inline constexpr uint32_t kAscr301JointGlowId = 0x05ff0003;
inline constexpr uint32_t kAscr301JointShadeId = 0x06ff0002;
inline constexpr uint32_t kAscr301FlashId = 0x07ff0000;

// The 0-128 fade that E301C's controller writes and kinds 5 and 6 of update b read.
uint8_t ascr_301_fade();
void ascr_301_fade_set(uint8_t fade);
// v scaled by the fade: v at 128, 0 at 0, else v * fade / 128 and at least 1.
uint32_t ascr_301_fade_scale(uint32_t v, uint8_t fade);

void ascr_301_fx_update_a(EffectInstance* effect);
void ascr_301_fx_update_b(EffectInstance* effect);
// Fills a new kind-7 instance: long = 1 rises fast and falls slowly, 0 the reverse.
void ascr_301_flash_setup(EffectInstance* effect, int32_t long_fall);
void ascr_301_flash_draw(EffectInstance* effect);

// The per-particle steps (1 keeps the particle); the update that walks the pool names its
// instance to them first.
int32_t ascr_301_ring_particle_step(ParticleEntry* entry);
int32_t ascr_301_trail_particle_step(ParticleEntry* entry);
int32_t ascr_301_particle_step(ParticleEntry* entry);
int32_t ascr_301_fall_particle_step(ParticleEntry* entry);
int32_t ascr_301_joint_particle_step(ParticleEntry* entry);
