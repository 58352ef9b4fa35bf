#pragma once
// em02 (kind codes 0x02, 0x07 and 0x1e): a close-combat enemy on foot that circles its target,
// backs off and comes in again, guards from the front, strikes, chains and pounces. em21 runs
// many of these routines with tables of its own.
#include <cstdint>

struct GameObject;

inline constexpr uint8_t kEm02KindFast = 0x1e;  // the fast form: think mode 5, other pounce rows
inline constexpr uint32_t kEm02StrikePart = 0x89;

void em02_init(GameObject* enemy);
void em02_main(GameObject* enemy);

// -1 the hit step dealt with a blocked strike or a guard, 1 a hit took over, 0 nothing.
int32_t em02_hit_step(GameObject* enemy);
// The hit volumes on or off, with the guard marks while the enemy faces its target in a guard
// motion, then the volumes' update.
void em02_draw_cb(GameObject* enemy);
void em02_volumes_refresh(GameObject* enemy);
uint8_t em02_strike_window(GameObject* enemy);

// Think routines.
void em02_think_start(GameObject* enemy);
// The track prologue of think modes 1 and 3: 1 when it chose a state, else 0 with the sub-mode.
int32_t em02_think_track(GameObject* enemy);
void em02_think_engage(GameObject* enemy);
void em02_think_keepoff(GameObject* enemy);
// The first special test that passes, its index in think_special; false when none does.
bool em02_special_tests(GameObject* enemy);

// The shared choices the think rules write.
void em02_turn(GameObject* enemy);
void em02_approach(GameObject* enemy);
void em02_back_off(GameObject* enemy);
void em02_stand(GameObject* enemy);

// Sub-state steps and state routines.
void em02_act_stand(GameObject* enemy);
void em02_act_strike(GameObject* enemy);
void em02_act_chain(GameObject* enemy);
void em02_act_pounce(GameObject* enemy);
void em02_act_special(GameObject* enemy);
void em02_state_walk(GameObject* enemy);     // state 1
void em02_state_react(GameObject* enemy);    // state 3
void em02_state_appear(GameObject* enemy);   // state 4
void em02_state_special(GameObject* enemy);  // state 5
// A strike part for the enemy's current hit row.
void em02_strike_part(GameObject* enemy);
