#pragma once
// em32: em01's fast relative that opens its limbs with its first move, throws a part at its
// target, and may split when hit into a pair of which one vanishes when the split's move ends.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/enemy/kinds/em01.h"

struct GameObject;

// em01's runs with em32's own fields between them.
struct Em32Work {
  Em01SeqWork seq;
  emu::cptr<GameObject> twin;  // on a clone: the em32 it split from
  Em01MoveWork move;
  uint8_t paired;       // one of a split pair: no further split
  uint8_t blink_count;  // flicker frames left
  uint8_t is_clone;     // the split's copy, until the pair is resolved
  uint8_t is_real;      // the one of the pair that keeps the defeat id
  uint8_t motion_bit;   // bit 0 of the controller's flag word after the last sequence frame
  Em01ViewWork view;
};

inline constexpr uint32_t kEm32Sequences = 26;
extern const SeqStep* const Em32Sequences[kEm32Sequences];
extern const Em01Band Em32Bands[kEm01Bands];

void em32_init(GameObject* enemy);
void em32_main(GameObject* enemy);
void em32_draw_cb(GameObject* enemy);
// The pair's flicker, once a frame.
void em32_flicker(GameObject* enemy);
// The chance in 100 of a split, by the hit points left.
uint32_t em32_split_percent_chance(int32_t hp, int32_t hp_max);
bool em32_split_chance(GameObject* enemy);
void em32_split(GameObject* enemy);
void em32_unpair(GameObject* clone);
void em32_throw(GameObject* enemy);
void em32_appear_sink(GameObject* enemy);
void em32_rise_in(GameObject* enemy);
void em32_wake_in(GameObject* enemy);

Em32Work* em32_work(GameObject* enemy);
