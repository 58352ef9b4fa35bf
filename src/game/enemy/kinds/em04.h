#pragma once
// em04 (kind codes 0x04 and 0x1f): a leaping creature that lurks hidden or burrowed, drops from
// above or leaps in, spits, bites in flurries, pounces and hops away from the target's attacks.
// Kind 0x1f is the stronger form with a front guard and its own choice routine.
#include <cstdint>

struct GameObject;
struct EffectInstance;

inline constexpr uint8_t kEm04KindStrong = 0x1f;
inline constexpr uint32_t kEm04BitePart = 0xb0, kEm04SpitPart = 0xb2;

// The kind's own fields, in the enemy's extra work.
struct Em04Work {
  int16_t goal_yaw;  // where the turn-about, the turn-jump and the climb turn to
  int16_t leap_row;  // leap table row of the leap-in
  float fade;        // effect level while surfacing
};

void em04_init(GameObject* enemy);
void em04_main(GameObject* enemy);
// The enemy's work block (null for an enemy without one).
Em04Work* em04_work(GameObject* enemy);

// 1 when the hit took the enemy over.
int32_t em04_hit_step(GameObject* enemy);
// 1 when an evasion was chosen (the think is skipped).
int32_t em04_evade(GameObject* enemy);
void em04_draw(GameObject* enemy);

void em04_think_idle(GameObject* enemy);
void em04_think(GameObject* enemy);
void em04_choose(GameObject* enemy);
void em04_choose_1f(GameObject* enemy);
void em04_choose_turned(GameObject* enemy);

void em04_state_appear(GameObject* enemy);
void em04_act_drop(GameObject* enemy);
void em04_act_leap_in(GameObject* enemy);
void em04_act_burrow(GameObject* enemy);
void em04_act_rise(GameObject* enemy);
void em04_act_surface(GameObject* enemy);

void em04_act_charge(GameObject* enemy);
void em04_act_spit(GameObject* enemy);
void em04_act_pounce(GameObject* enemy);
void em04_act_counter(GameObject* enemy);
void em04_act_turn_back(GameObject* enemy);
void em04_act_turn_jump(GameObject* enemy);
void em04_act_climb(GameObject* enemy);
// A kind-0xb2 shot from the model joint toward the aim point kept in move_vel.
void em04_spit_shot(GameObject* enemy, uint32_t joint, float speed);

void em04_react_timed(GameObject* enemy);
void em04_react_heavy(GameObject* enemy);
void em04_react_attr(GameObject* enemy);
void em04_react_special(GameObject* enemy);
void em04_react_down_hit(GameObject* enemy);
void em04_react_part_hit(GameObject* enemy);
void em04_react_recover(GameObject* enemy);

// The breath effects: kind 0 one puff, kind 1 the stream.
void em04_fx_update(EffectInstance* effect);
