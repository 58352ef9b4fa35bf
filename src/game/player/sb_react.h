#pragma once
// What a companion does with a hit it received: the guard decision and the guard state (9), the
// damage and the reaction state it leads to (10), the sub-states 4-8 of kind sb03's reaction
// state, the player's grab of a companion, a companion's throw of its target, the duel
// opponent's counter chances and the orbs a hit on it knocks out.
#include <cstdint>

#include "game/object/game_object.h"

int32_t sb_damage_amount(GameObject* o);
// 0 stop guarding, 1 a new guard decision (guard_frames set), 2 the last decision still runs.
uint8_t sb_guard_decide(GameObject* o);
// State 9 of the kinds with a guard; every sub-state answers 0.
int32_t sb_guard_step(GameObject* o);
void sb_guard_hit_common(GameObject* o);
// State 10 with the class-1 sub-states 4-8 (0-3 are the player's); 1 when the reaction ended.
int32_t sb_react_step(GameObject* o);
// The duel opponent's counter chances after guarded (first) or unguarded (second) hits in a row.
bool sb_counter_chance(GameObject* o);
bool sb_counter_chance2(GameObject* o);
// Grab of the character's target with the six motion words of the table (bank in the high
// byte); runs as a state handler, answers the motion keep of the step that ran.
int32_t sb_grab_partner(GameObject* o, const uint16_t* table);
// The interaction step the character's grab starts on its target; 1 ends it.
int32_t sb_throw_sequence(GameObject* held);
// Orbs knocked out of the duel opponent, once per reaction: row = the area's row.
void sb_hit_orbs(GameObject* o, uint32_t joint, uint32_t row);

// One random bit of the difficulty's mask: bit (random & 31), the in-place generator stepped.
bool sb_mask_chance(uint32_t mask);
// The rows of both counter-chance tables (rows 23, 27 and 31 of both are all ones).
uint32_t sb_counter_mask(uint32_t table, uint32_t row);

// The duel opponent's variant and the areas whose rows differ.
inline constexpr uint8_t kSbDuelKind = 3, kSbDuelVariant = 1;
inline constexpr uint16_t kSbDuelArea = 0x504, kSbLongDuelArea = 0x907;
inline bool sb_is_duel(const GameObject* o) {
  return o->kind == kSbDuelKind && o->sub == kSbDuelVariant;
}
