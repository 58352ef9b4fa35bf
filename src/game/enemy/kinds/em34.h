#pragma once
// em34 (kind code 0x34): a large enemy pinned where it was placed that fires volleys of small
// shot parts in fixed patterns around itself and lobs one large shot from its joint 7 with a
// muzzle burst; it shrugs off hits until it has lost more than 600 points since its last flinch.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

inline constexpr uint8_t kEm34Kind = 0x34;
inline constexpr uint32_t kEm34ShotPart = 0xf7, kEm34BallPart = 0xf8;
inline constexpr uint8_t kEm34Burst = 16;  // state 2's sub-state of the lobbed shot

// The kind work, at the front of the enemy's extra work.
struct Em34KindWork {
  Vec4 home;              // pos is put back here at the end of every main frame
  uint16_t damage_accum;  // hit points lost since the last flinch
  uint8_t shot_index;     // next record of the running volley
  uint8_t creature_near;  // set by a burrowing creature close by; nothing here reads it
};
Em34KindWork& em34_kw(GameObject* enemy);

// One shot of a volley; a wait of 0x8000 or more ends the list.
struct Em34Shot {
  uint16_t wait;
  uint8_t parameter;
  float distance;
  int16_t angle;  // of the spawn point, added to the yaw
  int16_t yaw;    // of the shot, added to the yaw
};
inline constexpr uint16_t kEm34VolleyEnd = 0xffff;
inline constexpr uint32_t kEm34Volleys = 10;
extern const Em34Shot* const Em34Volleys[kEm34Volleys];

void em34_init(GameObject* enemy);
void em34_main(GameObject* enemy);
void em34_draw_cb(GameObject* enemy);
// Puts the enemy back at its home: the end of its main and of its whole frame.
void em34_home_hold(GameObject* enemy);
uint8_t em34_strike_window(GameObject* enemy);
// 1 when the enemy was hit this frame.
int32_t em34_hit_step(GameObject* enemy);

void em34_think_start(GameObject* enemy);
void em34_think_wait(GameObject* enemy);
void em34_think(GameObject* enemy);
void em34_think_alt(GameObject* enemy);

void em34_volley(GameObject* enemy);
void em34_spawn_shot(GameObject* enemy, const Em34Shot& shot);
void em34_burst(GameObject* enemy);
void em34_fire_ball(GameObject* enemy);
// The lobbed shot's speed for its horizontal reach h and its drop below the aim line.
float em34_ball_speed(float h, float drop);
void em34_muzzle_fx(GameObject* enemy, int32_t angle, uint32_t joint);
void em34_fx_update(EffectInstance* effect);
void em34_state_react(GameObject* enemy);
