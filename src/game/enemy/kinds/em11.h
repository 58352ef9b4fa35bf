#pragma once
// em11 (kind code 0x11): a small buzzing flyer that steals. It darts at the player, clings to him
// and drains his weapon gauge (or his hit points), swallows the collectables on the ground and,
// once it carries enough, spins up and vanishes with its loot. Killed first, it lets go of what
// it carried, multiplied by the hard hits it took. Its model plays a morph sequence; the motion
// banks hold the motions the held player plays.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

inline constexpr uint8_t kEm11Kind = 0x11;

// flags bits.
inline constexpr uint8_t kEm11Ready = 0x01;     // the movement step settled: the think may choose
inline constexpr uint8_t kEm11Swallow = 0x02;
inline constexpr uint8_t kEm11Snatch = 0x04;
inline constexpr uint8_t kEm11Escaping = 0x08;
inline constexpr uint8_t kEm11Pose = 0x10;      // clinging or swallowing
inline constexpr uint8_t kEm11Escaped = 0x20;   // vanished with its loot
inline constexpr uint8_t kEm11Moving = 0x40;

// The kind's block at kind_work.
struct Em11Work {
  uint8_t flags;
  uint8_t buzz_interval;
  uint16_t tick_count;
  uint16_t hp_taken;
  uint16_t gauge_taken;
  float home_y;
  uint8_t hemmed;
  uint8_t buzz_on;
  uint8_t next_seq;
  uint8_t no_check;
  uint16_t spin;
  uint8_t snatching;
  uint8_t patrol;
  Vec4 target_pt;
  uint16_t patrol_index;
  uint8_t patrol_set;
  uint8_t hidden;
  uint8_t near;
  uint8_t limit_index;
  uint8_t hit_mult;
  uint8_t pad;
  // The bob's two phases (radians).
  float bob_phase[2];
};

void em11_init(GameObject* enemy);
void em11_main(GameObject* enemy);
// The block of an em11 (null for another object).
Em11Work* em11_work(GameObject* enemy);
// True while it escapes or has its snatch hand out (a companion leaves it alone then).
bool em11_is_marked(GameObject* enemy);

// The rules the main runs, open to the tests.
int32_t em11_hit_step(GameObject* enemy);
void em11_think(GameObject* enemy);
void em11_think_loot(GameObject* enemy);
void em11_frame_check(GameObject* enemy);
void em11_near_check(GameObject* enemy);
uint32_t em11_loot_value(const GameObject* enemy);
// The drain of a clinging em11 on the player: its tick count after this frame.
uint16_t em11_drain_tick(GameObject* enemy, GameObject* player);
// The hold the clinging em11 hands the player (run on the player): 1 when it ends; the
// interaction record it is handed over with.
int32_t em11_hold_cb(GameObject* player);
uint32_t em11_hold_record();
// The conversion of the haul at death by the hard hits taken.
void em11_drop_convert(GameObject* enemy);
void em11_draw_cb(GameObject* enemy);
void em11_extra(GameObject* enemy);
uint8_t em11_strike_window(GameObject* enemy);
