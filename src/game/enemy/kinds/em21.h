#pragma once
// em21 (kind codes 0x21-0x24 and 0x2f): a foot soldier on em02's body with a shot weapon it
// loads, aims and fires, a guard program, a looping pose and a posted form.
#include <cstddef>
#include <cstdint>

#include "game/enemy/enemy_services.h"

struct GameObject;

// Kind bits.
inline constexpr uint8_t kEm21Posted = 0x1;      // area 0xc0d: height 500, its own post step
inline constexpr uint8_t kEm21PostedB = 0x2;     // area 0xc0e
inline constexpr uint8_t kEm21Gunner = 0x4;      // variant 1
inline constexpr uint8_t kEm21NoPauldron = 0x8;  // model parts 4 and 11 hidden
inline constexpr uint8_t kEm21Posing = 0x20;     // set by its creator: hidden, posing

// The signal flags the shot part follows.
inline constexpr uint32_t kEm21SignalFire = 0x1, kEm21SignalLoad = 0x2;

// The kind work, at the front of the enemy's extra work. The off-screen timer and the exposed
// byte are the wave members' (WaveEnemyExtra), which the area's wave step writes.
struct Em21KindWork {
  uint8_t armed;
  uint8_t reloading;
  uint16_t strike_cooldown;
  uint16_t off_screen_timer;
  uint8_t exposed;
  uint8_t pad;
  uint32_t signal_flags;
};
static_assert(offsetof(Em21KindWork, off_screen_timer) == offsetof(WaveEnemyExtra, life_timer));
static_assert(offsetof(Em21KindWork, exposed) == offsetof(WaveEnemyExtra, in_view));

// The work of the em21 being set up or stepped, for the shot part; null once that enemy is
// freed.
Em21KindWork* em21_work();
Em21KindWork* em21_work_of(GameObject* enemy);
void em21_work_select(GameObject* enemy);
void em21_release(GameObject* enemy);

void em21_init(GameObject* enemy);
void em21_main(GameObject* enemy);
int32_t em21_hit_step(GameObject* enemy);
void em21_post_step(GameObject* enemy);
void em21_draw_cb(GameObject* enemy);
void em21_draw_cb_post(GameObject* enemy);
void em21_lod_hook(GameObject* enemy);

// Think and the steps of its own.
void em21_think(GameObject* enemy);
int32_t em21_fire_check(GameObject* enemy);
void em21_think_aim(GameObject* enemy);
void em21_think_post(GameObject* enemy);
void em21_think_guard(GameObject* enemy);
void em21_states(GameObject* enemy);
