#pragma once
// Family 4's use of the instance's 32 parameter bytes, its tables and what its routines share.
#include <cstdint>
#include <cstring>

#include "game/effect/effect_core.h"
#include "game/effect/fx04_world.h"

namespace fx04 {

inline constexpr uint8_t kFamily = 4;

// Mode bits.
inline constexpr uint8_t kModeDense4 = 0x04;
inline constexpr uint8_t kModeDense8 = 0x08;
inline constexpr uint8_t kModeDense10 = 0x10;
inline constexpr uint8_t kModeBlown = 0x40;
inline constexpr uint8_t kModeLargePool = 0x80;

struct Fields {
  EffectInstance* e;
  uint8_t& mode() const { return e->parameters[0]; }
  uint32_t sound() const { return get32(4); }
  void set_sound(uint32_t v) const { std::memcpy(e->parameters + 4, &v, 4); }
  uint32_t child_category() const { return get32(8); }
  void set_child_category(uint32_t v) const { std::memcpy(e->parameters + 8, &v, 4); }
  int8_t pool_scale() const { return int8_t(e->parameters[12]); }
  void set_pool_scale(int8_t v) const { e->parameters[12] = uint8_t(v); }
  uint8_t& size_step() const { return e->parameters[13]; }
  uint8_t& particle_every() const { return e->parameters[14]; }
  uint8_t& shard_every() const { return e->parameters[15]; }
  uint8_t& sprite_every() const { return e->parameters[16]; }
  uint8_t& particle_countdown() const { return e->parameters[17]; }
  uint8_t& shard_countdown() const { return e->parameters[18]; }
  uint8_t& sprite_countdown() const { return e->parameters[19]; }
  uint8_t& window() const { return e->parameters[20]; }
  uint8_t& blown() const { return e->parameters[21]; }
  int16_t puff_height() const { return int16_t(e->parameters[22] | e->parameters[23] << 8); }
  void set_puff_height(int16_t v) const {
    e->parameters[22] = uint8_t(v);
    e->parameters[23] = uint8_t(uint16_t(v) >> 8);
  }
  // Kinds 2 and 8 keep the particle speed where a moving instance keeps its velocity.
  float& speed() const { return e->velocity.z; }

 private:
  uint32_t get32(uint32_t at) const {
    uint32_t v;
    std::memcpy(&v, e->parameters + at, 4);
    return v;
  }
};

// Byte 0 pool scale, 1 size step, 2 mode bits; byte 3 unused.
struct DissolveKindRow {
  int8_t pool_scale;
  uint8_t size_step;
  uint8_t mode;
  uint8_t unused;
};
inline constexpr uint32_t kDissolveKinds = 53;
extern const DissolveKindRow DissolveKindRows[kDissolveKinds];
// The row of an enemy kind; a kind past the table takes the zero row.
const DissolveKindRow& dissolve_row(uint8_t enemy_kind);
extern const uint32_t DissolveColourRamp[16];

// Shards (kinds 20 and 21).
struct ShardFields {
  EffectInstance* e;
  float& radius() const { return at<float>(0); }
  float& floor() const { return at<float>(4); }
  float& bounce() const { return at<float>(8); }
  uint8_t& bounces() const { return e->parameters[12]; }
  uint8_t& size_step() const { return e->parameters[13]; }
  uint16_t& life() const { return at<uint16_t>(14); }
  int16_t& spin_speed() const { return at<int16_t>(16); }
  uint8_t& fade() const { return e->parameters[18]; }

 private:
  template <typename T>
  T& at(uint32_t offset) const {
    return *reinterpret_cast<T*>(e->parameters + offset);
  }
};

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }

// The record `entry` of frame list `list` of the instance's data, 0 when the data lacks it.
uint32_t frame_record(const EffectInstance* e, uint32_t list, uint32_t entry);

// A step of the main random word: its value (the word itself) and r(s) of it.
uint32_t draw();
float r_of(uint32_t state, uint32_t shift);

void dissolve_step(EffectInstance* e);
// The look and the bounce values of a new shard.
void shard_setup(EffectInstance* shard);
void shard_step(EffectInstance* e);

// The small children, made at a point for the parent dissolve; thrown ones fly at the angle.
void make_puff(EffectInstance* parent, const Vec4& at);
void make_wisp(EffectInstance* parent, const Vec4& at);
void make_glow(EffectInstance* parent, const Vec4& at);
void make_thrown(EffectInstance* parent, const Vec4& at, int32_t angle);
// A plain sprite of the manager's own motion (family 0xff) from the particle's random state.
void make_plain_sprite(EffectInstance* parent, const Vec4& at, uint32_t state);
void small_step(EffectInstance* e);

}  // namespace fx04
