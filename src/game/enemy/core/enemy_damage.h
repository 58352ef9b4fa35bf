#pragma once
// Damage, death and disposal: what the kinds' hit steps, the shared action steps and the special
// enemies call once a hit has been received, and the after-death sequence of routine 2.
#include <cstdint>

struct GameObject;
struct Vec4;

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
// What a death counts, which enemy_death_start does too: the respawn countdown rule, the defeat
// mark and the kill on the player. For a body that must keep its motion running (no posture hold).
void enemy_death_record(GameObject* enemy);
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

// What hit handling and disposal reach through the enemy layer. The first group forwards to its
// owners from a file of its own (so that a test can record the calls in its place); the second
// waits for the ground effects and the challenge (see the pending list).
// The dissolve effect of a body; 0 when it could not be made (the caller tries again).
int32_t enemy_dissolve_start(GameObject* enemy);
// The pin effect bound to the model, on (1) or off (0).
void enemy_pin_effect(GameObject* enemy, uint8_t on);
// The rumble of the player's own hits: preset kind, strength.
void enemy_rumble(uint32_t kind, uint32_t strength);
// The effect under the feet that goes with the drop; -1 when it was not made.
int32_t enemy_feet_effect(GameObject* enemy);
// A random ground effect under the enemy, and the three-point one of a special mark.
void enemy_ground_effect_random(GameObject* enemy);
void enemy_ground_effect_three(GameObject* enemy);
// The challenge trigger n for a hit on the enemy; non-zero when it took the hit.
int32_t enemy_challenge_trigger(GameObject* enemy, uint8_t n);
// The option that shows the hit effect of finishing strikes.
bool enemy_option_finish_effect();
// The drops of a body: the item of its drop index, and a pickup of count of the item.
void enemy_drop_indexed(GameObject* enemy);
void enemy_drop_pickup(GameObject* enemy, uint16_t item, uint8_t count);

// The kinds' own damage rule and grab refusal, as the enemy's damage_cb and grab_cb name them:
// an index into a small table of such routines (0 none; a full table gives 0, reported once).
using EnemyDamageFn = int32_t (*)(GameObject* enemy, int32_t damage);
using EnemyGrabFn = int32_t (*)(GameObject* enemy);  // 0 refuses the grab
uint32_t enemy_damage_cb_register(EnemyDamageFn fn);
uint32_t enemy_grab_cb_register(EnemyGrabFn fn);
EnemyDamageFn enemy_damage_cb_fn(uint32_t code);
EnemyGrabFn enemy_grab_cb_fn(uint32_t code);
// The strike-window test strike_window_cb names (255 open, 254 shut), in a table of its own.
using EnemyWindowFn = uint8_t (*)(GameObject* enemy);
uint32_t enemy_window_cb_register(EnemyWindowFn fn);
EnemyWindowFn enemy_window_cb_fn(uint32_t code);
// The kind's standing and lying collision shapes of sphere 0, gliding over that many frames;
// nothing for a kind whose set-up gave none, or an enemy without a sphere.
void enemy_shape_standing(GameObject* enemy, int32_t frames);
void enemy_shape_lying(GameObject* enemy, int32_t frames);
// A kind's two shapes (radius, height, 0), which its set-up gives for all enemies of the kind.
void enemy_shapes_set(uint8_t kind, float radius, float standing_height, float lying_radius,
                      float lying_height);
bool enemy_shapes_of(uint8_t kind, Vec4* standing, Vec4* lying);
// The hit step most kinds run first in their main: with a hit received, enemy_take_hit, and when
// the hit takes over, state 3 with the hit's reaction as sub-state. True when it took over.
bool enemy_hit_step(GameObject* enemy);
