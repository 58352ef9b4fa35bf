#pragma once
// What the fighting companions sb00 and sb02 share: flat distances and the goal angle, the
// enemy's situation for the attack tables, the stay and home sub-modes, the guard state, the
// player's reaction steps and the aim pitch.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct SbWork;

float sb_flat_distance(const Vec4& a, const Vec4& b);
// goal_angle toward the point.
void sb_aim_at(SbWork* w, const Vec4& p);
// Dead, ending or freed (targets are actors: the player, companions, enemies).
bool sb_target_gone(const GameObject* t);
// The target's hit state: a character's own, an enemy's through the action link.
uint32_t sb_hit_state_of(GameObject* t);
// The attack tables' row for a hit state: 4 down, 3 stunned, 1 attacking, 0 otherwise.
uint8_t sb_situation_row(uint32_t hit_state);
bool sb_near_home(SbWork* w, float radius);
// The attack kind of table A (lone 0) or B (lone 1) for the situation row (0, 1, 3 or 4: the
// tables have no row 2) and the random column; 0xff for another row.
using SbAttackTable = uint8_t[4][32];
uint8_t sb_attack_table_pick(const SbAttackTable& a, const SbAttackTable& b, uint8_t lone,
                             uint8_t row, uint32_t column);

// Mode 0's stay: mode 1 with an enemy ready, else idle when the player is beyond 300 or the
// character within idle_radius of its home point, else run. Home: run back from outside the
// home radius, mode 2 with an enemy ready, else idle. Both follow the home point.
void sb_sub_stay(SbWork* w, float idle_radius);
void sb_sub_home(SbWork* w);
// The watch of the home point (which, in home_area, the character also faces): outside the home
// radius it runs back (state word set, -1); inside, with the player beyond 500, targeting stops
// and it watches the player (1); else targeting goes on (0).
int32_t sb_watch_home(SbWork* w, uint16_t home_area);

// The guard state's frame: true while the character guards; at its end the guard's records,
// enemy_ready and busy are cleared.
bool sb_guard_state(SbWork* w);
// The player's reaction step by id: true when it ended outside states 11 and 19 (busy and
// enemy_ready then 0).
bool sb_player_step_ended(SbWork* w, uint32_t step_id);

// The pitch in degrees from the character's joint to the target's joint 0 raised by 18; 0 where
// the two points meet (there is no direction).
float sb_aim_pitch_deg(GameObject* o, GameObject* target, uint32_t from_joint);
