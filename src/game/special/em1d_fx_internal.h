#pragma once
// What the units of em1d's effect set share: the instance's parameter area and work bytes, the
// particle record of its pools, the constant data, the draws, the particle steps with their
// walk, and the two emission recipes.
#include <cstddef>
#include <cstdint>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/effect2/effect2_frame.h"
#include "game/object/game_object.h"
#include "sdk/vu0_types.h"

namespace em1dfx {

// ---- The instance ----

struct Params {
  uint8_t subtype;  // variant of kinds 8-11; joint matrix of a kind-7 puff
  uint8_t hue;      // colour cursor of kind 13
  uint8_t lit;      // joint points the rising glow has reached
  uint8_t move_on;  // non-zero: the particle step moves the particles
  uint32_t signal_mask;
  emu::cptr<uint32_t> palette;  // colours of the life step and of kind 8 (console memory)
  float rise_y;                 // height the rising glow has reached
  uint8_t sound_step;
  int8_t alpha_step;  // a puff's alpha and scale change a frame
  int16_t scale_step;
  uint64_t lit_mask;  // bit i: joint point i lit (kinds 12, 16); the sides of kind 10
};
static_assert(sizeof(Params) == sizeof(EffectInstance::parameters));

inline Params& params(EffectInstance* e) { return *reinterpret_cast<Params*>(e->parameters); }
inline uint8_t& phase(EffectInstance* e) { return e->state[0]; }
inline uint8_t& sub(EffectInstance* e) { return e->state[1]; }
inline uint8_t& count(EffectInstance* e) { return e->state[2]; }
inline uint8_t& variant(EffectInstance* e) { return e->state[3]; }

inline constexpr uint16_t kEnding = 0x1000;
inline constexpr uint32_t kCategory = 0x40000;
inline constexpr uint8_t kFamily = 0xff;
// Game flag 3073: while it is set the weapon's blade neither sounds nor sheds particles.
inline constexpr uint32_t kBladeQuietFlag = 3073;

inline constexpr EffectId id(uint8_t bank, uint8_t entry, uint8_t kind) {
  return uint32_t(bank) | uint32_t(entry) << 8 | uint32_t(kFamily) << 16 | uint32_t(kind) << 24;
}
inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
inline bool ending(const EffectInstance* e) { return (e->flags & kEnding) != 0; }
inline uint8_t alpha(uint32_t colour) { return uint8_t(colour >> 24); }
inline uint32_t with_alpha(uint32_t colour, uint32_t a) {
  return (colour & 0x00ffffffu) | (a & 0xff) << 24;
}
inline uint32_t with_rgb(uint32_t colour, uint32_t rgb) {
  return (colour & 0xff000000u) | (rgb & 0x00ffffffu);
}

// A child of the same set and category with the set's update; null when none could be made.
EffectInstance* make(uint32_t category, uint8_t bank, uint8_t entry, uint8_t kind);

// ---- The objects it follows ----

// True for a null object and one being removed.
using fx2::leaving;
inline uint32_t signals(const GameObject* o) { return o ? o->frame_flags : 0; }
// The translation of joint matrix j of the object's model (its position without that joint).
inline Vec4 joint_at(const GameObject* o, uint32_t j) { return fx2::joint_position(o, j); }
// Joint matrix j applied to the point (w 1); the object's position without that joint.
inline Vec4 joint_apply(const GameObject* o, uint32_t j, const Vec4& local) {
  return fx2::joint_point(o, j, local);
}
// Joint matrix j's rotation applied to the direction (w 0); the direction itself without it.
Vec4 joint_turn(const GameObject* o, uint32_t j, const Vec4& direction);
// The object's joint points: how many, word i, and the index at place i of list 0.
uint32_t point_count(const GameObject* o);
uint32_t point_word(const GameObject* o, uint32_t i);
uint32_t list0_point(const GameObject* o, uint32_t i);
Vec4 point_at(const GameObject* o, uint32_t word);
// The unit horizontal vector the object faces.
Vec4 facing(const GameObject* o);

// Sound requests keyed by the instance.
void sound(EffectInstance* e, uint32_t sound_id, const Vec4& at, uint32_t flags = 0);
void sound_stop(EffectInstance* e, uint32_t sound_id);
// A running loop's frame: stopped once the instance ends (true), else requested again.
bool loop_frame(EffectInstance* e, uint32_t sound_id, const Vec4& at);

// ---- Constant data ----

inline constexpr float kFloor = 10229.56f;       // the arena's floor level
inline constexpr float kTrailBelow = 10262.38f;  // kind 17 lays its trail below this
extern const Vec4 kBladePath[4];
extern const uint32_t kCycleColours[16];
extern const uint32_t kFadeColours[16];
extern const uint32_t kVariantPalettes[3][32];
extern const uint8_t kArmPointGroups[2][5];

// ---- Draws ----

// One step of the in-place generator's word A.
inline uint32_t draw() { return frand_step(g_System.fast_random[0]); }
// (r >> shift) & mask of a fresh draw.
inline uint32_t bits(int shift, uint32_t mask) { return (draw() >> shift) & mask; }
// The fraction table at bits shift.. of a fresh draw.
inline float q(int shift) { return frand_value(draw(), shift); }
// (q - 0.5) * a.
inline float jitter(float a, int shift) { return (q(shift) - 0.5f) * a; }

// ---- Particles ----

// A sprite particle of a type-4 or type-5 pool (type 4 ends before acc).
struct Particle {
  uint16_t prev, next, index;  // the pool's links
  uint8_t alpha_max;
  uint8_t fade_in;
  uint8_t mode;
  uint8_t life;
  uint8_t countdown;    // in_step for the life step
  uint8_t hue;          // out_step for the life step
  uint32_t joint_word;  // life step: grow (low half), hold (byte 2), hue (byte 3)
  uint8_t style;
  uint8_t frames_left;
  uint8_t blend, layer;
  emu::cptr<EffectFrameRecord> frame;
  uint32_t colour;
  uint16_t scale, rotation;
  Vec4 pos, vel, acc;

  uint8_t& in_step() { return countdown; }
  uint8_t& out_step() { return hue; }
  uint16_t grow() const { return uint16_t(joint_word); }
  uint8_t hold() const { return uint8_t(joint_word >> 16); }
  uint8_t life_hue() const { return uint8_t(joint_word >> 24); }
  void set_life_words(uint16_t grow, uint8_t hold, uint8_t hue) {
    joint_word = grow | uint32_t(hold) << 16 | uint32_t(hue) << 24;
  }
};
static_assert(offsetof(Particle, style) == offsetof(SpriteParticle, turned));
static_assert(offsetof(Particle, frame) == offsetof(SpriteParticle, frame));
static_assert(offsetof(Particle, colour) == offsetof(SpriteParticle, colour));
static_assert(offsetof(Particle, scale) == offsetof(SpriteParticle, scale));
static_assert(offsetof(Particle, pos) == offsetof(SpriteParticle, position));
static_assert(sizeof(Particle) == 80);

inline constexpr uint8_t kModeMotion = 0x07;
inline constexpr uint8_t kModeFollowPoint = 1, kModeMove = 2, kModeFollowWeapon = 3;
inline constexpr uint8_t kModeFloor = 0x10, kModeGrow = 0x20, kModeCycle = 0x80;

inline ParticlePool* pool_of(const EffectInstance* e) {
  return emu::to_ptr<ParticlePool>(e->buffer);
}
// A particle of the instance's pool, or null when it is full.
Particle* take(EffectInstance* e);
// The particle's frame cursor on record `record` of frame list `list` of the instance's data;
// record 0 when the list is shorter.
void particle_frames(const EffectInstance* e, Particle* p, uint32_t list, uint32_t record);
inline void set_alpha(Particle* p, uint32_t a) { p->colour = with_alpha(p->colour, a); }

// The looks the behaviours give their particles, each drawing in the order of its fields:
// a glow on joint point `jw` (list 1, fading in by 8, following the point, cycling its colour),
// a trail sprite (list 1, alpha and maximum alpha_base + r11&15, scale scale_base + r14&127) and
// a spark sprite (list 2 from record r8&record_mask, alpha alpha_base + r11&15, scale
// scale_base + r14&scale_mask); the trail and spark sprites turn freely and are drawn upright.
void glow_look(EffectInstance* e, Particle* p, uint32_t jw, uint8_t mode);
void trail_look(EffectInstance* e, Particle* p, uint32_t alpha_base, uint32_t scale_base);
void spark_look(EffectInstance* e, Particle* p, uint32_t record_mask, uint32_t alpha_base,
                uint32_t scale_base, uint32_t scale_mask);

using Step = int32_t (*)(Particle* p, EffectInstance* e);
int32_t pstep(Particle* p, EffectInstance* e);
int32_t pstep_life(Particle* p, EffectInstance* e);
int32_t pstep_tint(Particle* p, EffectInstance* e);
// The upward pull of the life step's motion.
inline constexpr float kLifePull = 0.03f;

// The set-up frame's pool of `count` particles (type 5 unless told) with the instance made
// visible at that depth; false, the instance ended, when the pool cannot be made.
bool pool_start(EffectInstance* e, uint16_t count, int16_t depth_bias, uint8_t pool_type = 5);
// Walks the pool with the step; the particles kept. An ending instance whose pool is empty ends.
int32_t walk(EffectInstance* e, Step step);

// The drift-spark recipe: acc = (d.x s, lift, d.z s), vel = 4 acc, mode 0x22, the given hue and
// growth step. d is the unit vector from `root` to `from` with its y dropped.
Vec4 drift_direction(const Vec4& from, const Vec4& root);
// The horizontal unit vector from `root` to `from`; the object's facing when they meet.
Vec4 horizontal_direction(const Vec4& from, const Vec4& root, const GameObject* o);
void drift_spark(Particle* p, const Vec4& d, float s, float lift, uint8_t hue, uint16_t grow);

// The cone-burst recipe: v turned by the tilt ax and turn ay (Z, X, then Y), then by r; the
// result is the velocity, the position centre + velocity, mode 0x22.
void cone_burst(Particle* p, int32_t ax, int32_t ay, const Vec4& v, const Mat4& r,
                const Vec4& centre);
// The rotation that turns (0, 1, 0) onto the axis.
Mat4 onto(const Vec4& axis);

// The rising glow over list 0's joint points (kinds 12 and 16).
void glow_setup(EffectInstance* e, const GameObject* owner);
void glow_rise(EffectInstance* e, const GameObject* owner, uint8_t mode);
// Kind 16's sparkles (also kind 12's): 3 or 4 particles on random joint points, drifting away
// from the body; `from` the drift's start, or null for each particle's own position.
void sparkles(EffectInstance* e, const GameObject* owner, const Vec4* from);

// ---- The behaviours ----

void blade_sprites(EffectInstance* e);
void blade_sprite(EffectInstance* e);
void puff(EffectInstance* e);
void puff_init_blue(EffectInstance* e);
void puff_init_grey(EffectInstance* e);
void spark_point(EffectInstance* e);
void floor_diamond(EffectInstance* e);
void body_glow(EffectInstance* e);
void floor_trail(EffectInstance* e);
void body_ground(EffectInstance* e);
void joint_trail(EffectInstance* e);
void arm_glow(EffectInstance* e);
void hand_burst(EffectInstance* e);
void blade_particles(EffectInstance* e);
void blade_sweep(EffectInstance* e);
void blade_tint(EffectInstance* e);
void blade_rise(EffectInstance* e);

}  // namespace em1dfx
