#pragma once
// Damage, death and disposal: what the kinds' hit steps, the shared action steps and the special
// enemies call once a hit has been received, and the after-death sequence of routine 2.
#include <cstdint>

struct GameObject;

// Applies the received hit. apply_damage 0 settles reaction, effects and marks without touching
// hp (a kind's own guard rule may then call again with 1). 1 when the armour swallowed the hit
// (the enemy keeps its action, hit_stop = the hit's stun); 0 when the hit takes over (the caller
// writes state 3 with sub_state = the hit's reaction).
int32_t enemy_take_hit(GameObject* enemy, int32_t apply_damage);
// The damage the received hit does; hp is left alone (the special modes may change the
// reaction).
int32_t enemy_damage_amount(GameObject* enemy);
// Turns the enemy into a body; the caller then sets routine 2 or lets its step finish first.
void enemy_death_start(GameObject* enemy);
// The down (up 0) or up transition of a knocked-down enemy; the motion form does it only on a
// frame whose key word has 0x80000 and answers 1 then.
void enemy_hit_state_set(GameObject* enemy, int32_t up);
int32_t enemy_hit_state_by_motion(GameObject* enemy, int32_t up);
// Offers the player a grab of this enemy (from the hit callback); 1 when offered.
int32_t enemy_grab_check(GameObject* enemy);
// The finishing-strike pins.
void enemy_pin_dead(GameObject* enemy);
void enemy_pin_down(GameObject* enemy);
void enemy_pin_release(GameObject* enemy);
// The hit sound, and the voice at a model joint.
void enemy_se_hit(GameObject* enemy);
void enemy_se_voice(GameObject* enemy, uint32_t joint);
// One frame of the after-death sequence; non-zero once the object may be freed.
int32_t enemy_dispose_step(GameObject* enemy);
// The random item drop of a body whose drop index is 0.
void enemy_drop_random_item(GameObject* enemy);
