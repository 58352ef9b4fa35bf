#pragma once
// em0c (kind code 0x0c): a flyer that keeps a height band above its target, drifts, dives, spits
// shots from its joint 21 and makes banked dashes, breathing puffs when it has lost sight of the
// target; a kill drops it out of the sky to crash, or to dissolve when no ground is near.
#include <cstdint>

#include "game/enemy/core/enemy_object.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

inline constexpr uint8_t kEm0cKind = 0x0c;
inline constexpr uint8_t kEm0cShotPart = 0xe9;

// Consecutive blocked sight tests (0-5), and the bank angle shown on joint 11 in appearance 3.
inline uint8_t& em0c_blocked(EnemyObject* e) { return e->think_special; }
inline uint16_t& em0c_roll(EnemyObject* e) { return e->think_timer2; }

// The enemy's height over its target point (0 without one).
float em0c_height(EnemyObject* e);
// The hover band's top: 200 + kind_bits.
inline float em0c_band_top(const EnemyObject* e) { return 200.0f + float(e->kind_bits); }

void em0c_init(GameObject* enemy);
void em0c_main(GameObject* enemy);
void em0c_draw(GameObject* enemy);
void em0c_extra(GameObject* enemy);
uint8_t em0c_strike_window(GameObject* enemy);
// Non-zero, with bit 0x10000, when the background blocks the segment.
uint32_t em0c_segment_blocked(const Vec4& start, const Vec4& end);

void em0c_think_idle(GameObject* enemy);
void em0c_think(GameObject* enemy);
void em0c_choose(GameObject* enemy);

// Steps.
void em0c_act_stand(GameObject* enemy);
void em0c_act_walk(GameObject* enemy);
void em0c_act_sink(GameObject* enemy);
void em0c_act_dash(GameObject* enemy);
void em0c_act_dive(GameObject* enemy);
void em0c_act_spit(GameObject* enemy);
void em0c_act_spit2(GameObject* enemy);
void em0c_act_appear_wait(GameObject* enemy);
void em0c_act_swoop_in(GameObject* enemy);
void em0c_act_hover_in(GameObject* enemy);
void em0c_puff_spawn(GameObject* enemy);
void em0c_puff_cb(EffectInstance* effect);
void em0c_puff_update(EffectInstance* effect);

// The hit step (1 when the hit took over) and the reactions of state 3.
int32_t em0c_hit_step(GameObject* enemy);
void em0c_react_flinch(GameObject* enemy);
void em0c_react_special(GameObject* enemy);
void em0c_react_attr(GameObject* enemy);
void em0c_react_down_hit(GameObject* enemy);
void em0c_react_high(GameObject* enemy);
void em0c_react_fall_death(GameObject* enemy);
void em0c_reactions(GameObject* enemy);
