#pragma once
// What every family of 16-31 shares: the kind byte, the parameter area, the alpha byte, the owner
// watch and its joints, the sound of an instance, the fading sprite, the child ids, and the draws
// on the first word of the in-place generator.
#include <cstdint>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "sdk/vu0_types.h"

struct GameObject;

namespace fx2 {

// Instance state bytes: state (0 until the set-up ran), step, work.
inline constexpr uint32_t kState = 0, kStep = 1, kWork = 2;

// The parameter slots the families share.
inline constexpr uint32_t kMode = 0, kLevel = 1, kJoint = 2, kJoint2 = 3, kBaseAlpha = 4,
                          kAlphaStep = 5, kSizeStep = 6, kSound = 8, kSpread = 12, kCountdown = 16;

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t bank_of(const EffectInstance* e) { return uint8_t(e->id); }
// A child of the creator's bank and family: entry 0, its own kind.
inline uint32_t child_id(const EffectInstance* creator, uint8_t kind) {
  return (creator->id & 0x00ff00ffu) | uint32_t(kind) << 24;
}
inline uint32_t effect_id(uint8_t bank, uint8_t family, uint8_t kind) {
  return uint32_t(bank) | uint32_t(family) << 16 | uint32_t(kind) << 24;
}

// Little-endian fields of the parameter area; a field past its end reads 0 and is not written.
uint32_t param_u32(const EffectInstance* e, uint32_t at);
int16_t param_s16(const EffectInstance* e, uint32_t at);
float param_float(const EffectInstance* e, uint32_t at);
void set_param_u32(EffectInstance* e, uint32_t at, uint32_t value);
void set_param_s16(EffectInstance* e, uint32_t at, int16_t value);
void set_param_float(EffectInstance* e, uint32_t at, float value);
inline int8_t param_s8(const EffectInstance* e, uint32_t at) { return int8_t(e->parameters[at]); }

inline void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }
inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline void set_alpha(EffectInstance* e, int32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | uint32_t(a & 0xff) << 24;
}
inline void set_rgb(EffectInstance* e, uint32_t rgb) {
  e->colour = (e->colour & 0xff000000u) | (rgb & 0x00ffffffu);
}
inline GameObject* owner_of(const EffectInstance* e) {
  return reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(e->owner.addr));
}
// The second owner: the weapon part the chain and segment kinds follow.
inline GameObject* second_owner_of(const EffectInstance* e) {
  return reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(e->owner2.addr));
}

// True for a null object and one whose status has bit 0x08 or 0x10: it is leaving play.
bool leaving(const GameObject* object);
// The world matrix of joint j of the object's model; null for no model or a joint it lacks.
const Mat4* joint_matrix(const GameObject* object, uint32_t joint);
// The joint's translation; the object's position for a joint its model lacks.
Vec4 joint_position(const GameObject* object, uint32_t joint);
// The offset (w = 1) carried by the joint's matrix; the object's position for a missing joint.
Vec4 joint_point(const GameObject* object, uint32_t joint, const Vec4& offset);
// The object's effect-centre joint number and yaw.
uint8_t centre_joint(const GameObject* object);
int16_t yaw_of(const GameObject* object);

// A sprite's look: its draw kind, colour and depth bias, blend and palette 0.
void sprite_setup(EffectInstance* e, uint8_t draw_kind, uint32_t colour, int16_t depth_bias);

// The sound `id` from the instance at its position; nothing for id 0.
void sound(EffectInstance* e, uint32_t id);

// One fade step: the alpha step (signed byte) and the size step are added; it ends once either
// result is not above 0.
void fade_step(EffectInstance* e);
// The fading sprite: its first update only marks it set up, then the fade step.
void fade_sprite(EffectInstance* e);
// The fading sprite that follows its owner's joint (parameter 2) by the offset in its velocity
// slot while the owner stays in play, and stays where it is once the owner is gone.
void owner_fade_sprite(EffectInstance* e);
// The expanding ring (draw kind 12, 32 segments): the first update makes its draw buffer with
// the inner radius and width kept in acceleration x and y; then each update takes the alpha step
// off (ending when the alpha is not above it) and grows both by acceleration z and w.
void expanding_ring(EffectInstance* e);
// The first update of a flash ring thrown by the player's current weapon part: its draw buffer
// (draw kind 12, 32 segments, inner radius 2, width 20), frame list 17, drawn in the colour and
// turned by the part's swing-direction row, each angle up to 256 off it either way. False, the
// instance ended, without the buffer or the part.
bool flash_ring_start(EffectInstance* e, uint32_t colour);

inline int16_t countdown(const EffectInstance* e) { return param_s16(e, kCountdown); }
inline void set_countdown(EffectInstance* e, int32_t v) {
  set_param_s16(e, kCountdown, int16_t(v));
}

// A new instance of the creator's category at its position; null when none could be made.
EffectInstance* child(EffectInstance* creator, uint32_t id);

// The flat square of a corner-quad instance: its 64-byte buffer of four corners from the game
// heap (false when the heap has no room), and the corners (c, 0, d), (d, 0, -c), (-d, 0, c),
// (-c, 0, -d) turned from straight up onto the normal and set about the position.
bool corner_buffer(EffectInstance* e);
void corner_square(EffectInstance* e, float c, float d, const Vec4& normal);

// A trail of that draw kind and point count, every point at the position now and the trail's
// alpha the instance's; false when it cannot be made. Its points, and its alpha set from the
// instance's.
bool filled_trail(EffectInstance* e, uint8_t draw_kind, uint32_t points);
Vec4* trail_points(EffectInstance* e);
void trail_alpha(EffectInstance* e);

// The vector (w 0) through the matrix.
Vec4 turned(const Mat4& m, const Vec4& v);
inline Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0.0f}; }

// (0, 0, 1) or any vector turned about Y by the angle.
Vec4 turn_y(const Vec4& v, int32_t angle);

// The draws of families 16-30, each one step of the generator's first word: r a float in [0, 1]
// from the table, range(a, b) an integer in a..b from the state's bits above the eighth (a power
// of two of values masked, any other count by the remainder).
struct Rand {
  static uint32_t next() { return frand_step(g_System.fast_random[0]) >> 8; }
  static float r() { return FastRandTable[next() & (kFastRandTableSize - 1)]; }
  // r - 0.5
  static float centred() { return r() - 0.5f; }
  static int32_t range(int32_t a, int32_t b) { return in_range(next(), a, b); }
  // A value of several random terms: the generator steps once for each term, then every term
  // reads the state the last step left (the bits returned).
  static uint32_t terms(uint32_t n);
  // The range draw a..b taken from given bits.
  static int32_t in_range(uint32_t bits, int32_t a, int32_t b);
};

// The sound `id` at a point (read at once), for the object `source` (its address, or 0).
void sound_at(uint32_t id, const Vec4& at, const void* source);

}  // namespace fx2
