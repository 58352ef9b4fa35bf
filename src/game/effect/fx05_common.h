#pragma once
// What every kind and spawner of family 5 (hit effects) shares: the parameter fields, the random
// streams, the struck object's joints and frames, the colour sets and instance creation.
#include <cstdint>
#include <cstring>

#include "game/effect/effect_core.h"
#include "game/effect/fx05_world.h"

namespace fx05 {

inline constexpr uint8_t kFamily = 5;
inline constexpr uint32_t kEventCategory = 0x2;
inline constexpr uint32_t kEventBit = 0x40000000;

// Roll angles of the hit frames, by roll index.
extern const int16_t HitRollAngles[16];

// The family's use of the instance's parameter bytes.
struct Fields {
  EffectInstance* e;
  uint8_t& joint() const { return e->parameters[0]; }
  uint8_t& variant() const { return e->parameters[1]; }
  uint8_t& roll() const { return e->parameters[2]; }
  uint8_t& index() const { return e->parameters[3]; }
  uint8_t& toggle() const { return e->parameters[4]; }
  uint8_t& alpha0() const { return e->parameters[5]; }
  uint8_t& fade() const { return e->parameters[6]; }
  uint8_t& stage() const { return e->parameters[7]; }
  uint32_t word() const { return get<uint32_t>(8); }
  void set_word(uint32_t v) const { put(8, v); }
  int16_t timer() const { return get<int16_t>(12); }
  void set_timer(int32_t v) const { put(12, int16_t(v)); }
  float speed() const { return get<float>(16); }
  void set_speed(float v) const { put(16, v); }

 private:
  template <typename T>
  T get(uint32_t at) const {
    T v;
    std::memcpy(&v, e->parameters + at, sizeof v);
    return v;
  }
  template <typename T>
  void put(uint32_t at, T v) const {
    std::memcpy(e->parameters + at, &v, sizeof v);
  }
};

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }
inline bool killed(const EffectInstance* e) { return (e->flags & kEffectKillAfter) != 0; }
inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}

// The kind whose behaviour a kind runs: the second set and the odd kinds of pairs run the first.
uint8_t base_kind(uint8_t kind);
// The generator word a kind draws from.
uint32_t& word_for(uint8_t kind);

// One stream of draws on one generator word.
struct Rand {
  uint32_t& w;
  uint32_t next();  // a step, shifted right by 8
  float r();        // the fraction table at the low six bits of a step
};
inline Rand rand_of(const EffectInstance* e) { return Rand{word_for(kind_of(e))}; }

bool event_mode();
// 0x2000 with the owner's class bit, 2 in event mode.
uint32_t object_category(uint8_t cls);

// Kind `kind` of the family from entry 0 of `bank`, bound to `owner` (a console address, 0 for
// none); null when the pool is empty.
EffectInstance* create(uint8_t kind, uint8_t bank, uint32_t category, uint32_t owner);

// The owner's view; false without an owner (or one the world cannot read).
bool owner_of(const EffectInstance* e, Fx05Object* out);
// The owner check: false (and killed, the link cleared) when the owner is missing or going.
bool owner_check(EffectInstance* e, Fx05Object* out);
inline bool owner_going(const Fx05Object& o) { return (o.flags & 0x18) != 0; }

// Joint `joint`'s world matrix of the owner's model, or null when the model lacks it.
const Mat4* joint_matrix(const Fx05Object& owner, uint32_t joint);
Vec4 joint_position(const Mat4& j);

// Vector maths of the hit frames.
Vec4 apply(const Mat4& m, const Vec4& v);
Vec4 rotate(const Mat4& m, const Vec4& v);  // the rotation rows only, w kept
Vec4 turn_y(const Vec4& v, int32_t angle);
Vec4 turn_z(const Vec4& v, int32_t angle);
// The local vector rolled by the roll angle, turned about Y by `turn`, then through j.
Vec4 hit_frame(const Mat4& j, const Vec4& local, uint8_t roll, int32_t turn);
// Two random turns after the other rotations: about Y, then about Z.
Vec4 jitter(const Vec4& v, Rand& rand);
inline Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, v.w * s}; }
inline Vec4 plus(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
inline Vec4 minus(const Vec4& a, const Vec4& b) {
  return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, a.w};
}
// acc = -0.01 x vel, then acc y = y.
void drag(EffectInstance* e, float factor, float y);

// The colour set of a kind by its owner and the game mode (normal, red, class-2 kind 15, class-2
// kind 52).
uint32_t colour_set(uint8_t base, const Fx05Object& owner);
// The usual set-up: blend 1, draw byte 0, depth -10.
void setup_defaults(EffectInstance* e);
// Frame list n of the instance's data (word n of its head).
void take_list(EffectInstance* e, uint32_t n);

// The floor stain at `at`, set up at once with draws from `rand`.
EffectInstance* stain(const EffectInstance* creator, const Vec4& at, uint8_t variant,
                      Rand& rand);


}  // namespace fx05

bool fx05_follower_make(Fx05Follower* record);
