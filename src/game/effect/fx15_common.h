#pragma once
// What the parts of a smoke-and-debris burst share: the burst table, the parameter blocks of the
// three kinds, and the random draws of the kind's own word.
#include <cstdint>
#include <new>

#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"

// One row of the built-in burst table.
struct BurstParamRow {
  float puff_speed, puff_speed_range;
  float slow_rise, slow_rise_range;  // mode 1
  float rise, rise_range;            // modes 0 and 2
  float debris_speed, debris_speed_range;
  float spark_speed, spark_speed_range;
  uint8_t size;  // 0-15: scales counts and sizes
  uint8_t debris_count_rule;
  uint8_t puff_timing;
  uint8_t pad;
};
static_assert(sizeof(BurstParamRow) == 44);

inline constexpr uint32_t kBurstRows = 24;
// Row n of the table in console memory, or null past the last row.
const BurstParamRow* fx15_burst_row(uint32_t n);

namespace fx15 {

// Options of a burst.
inline constexpr uint8_t kDebris = 0x01;
inline constexpr uint8_t kDebrisTrails = 0x02;
inline constexpr uint8_t kSparks = 0x04;
inline constexpr uint8_t kNoPuffs = 0x08;
inline constexpr uint8_t kDoubleSpeed = 0x10;

// Kinds 4-6 are 0-2 drawing from the second random word.
inline constexpr uint8_t kSecondWord = 4;

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }
inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}

// R and F of the kind's own random word.
uint32_t rand_r(const EffectInstance* e);
float rand_f(const EffectInstance* e);

template <typename T>
T& fields(EffectInstance* e) {
  static_assert(sizeof(T) <= sizeof(EffectInstance::parameters));
  return *std::launder(reinterpret_cast<T*>(e->parameters));
}

struct BurstFields {
  uint8_t row;
  uint8_t colour_table;
  uint8_t mode;  // 0 free, 1 upward, 2 turned to the direction
  uint8_t options;
  uint8_t pad4[20];
  emu::cptr<const BurstParamRow> row_pointer;
};
static_assert(offsetof(BurstFields, row_pointer) == 24);

struct DebrisFields {
  uint16_t rest_counter;
  uint8_t pad2[6];
  float floor;  // lowest floor height seen
  uint16_t grace;  // updates before the off-screen test starts
  int8_t spin;
  uint8_t trail;
};
static_assert(offsetof(DebrisFields, floor) == 8 && offsetof(DebrisFields, trail) == 15);

struct TrailFields {
  uint8_t pad0[28];
  emu::cptr<EffectInstance> piece;
};
static_assert(offsetof(TrailFields, piece) == 28);

// A piece's bounce count and a trail's skip counter.
inline uint8_t& sub_state(EffectInstance* e) { return e->state[1]; }

}  // namespace fx15
