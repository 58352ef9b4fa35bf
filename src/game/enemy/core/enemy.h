#pragma once
// The enemy routines other subsystems call: the class-2 dispatcher and its five routines, the
// parameter set-up, HP, removal and the shared tests the player and the special enemies use.
#include <cstdint>

#include "game/object/obj_look_at.h"  // enemy_look_at_player

struct GameObject;
struct ObjectDescriptor;

void enemy_state_dispatch(GameObject* enemy);
void enemy_routine_init(GameObject* enemy);
void enemy_routine_main(GameObject* enemy);
void enemy_dying_step(GameObject* enemy);
void enemy_free_step(GameObject* enemy);
void enemy_params_setup(GameObject* enemy);
// target_dist, target_hdist and angle_to_target toward target_point as it stands now.
void enemy_target_measure(GameObject* enemy);

void enemy_vanish_step(GameObject* enemy);
void enemy_drain_step(GameObject* enemy);
void enemy_pull_step(GameObject* enemy);

// hp += amount, never below -1 nor above hp_max; the new hp.
int32_t enemy_add_hp(GameObject* enemy, int32_t amount);
void enemy_remove(GameObject* enemy);
void enemy_unlink(GameObject* enemy);
uint32_t enemy_window_motion_bit();
// How near the player of the character type must stand for a window strike.
float enemy_window_reach(uint8_t player_type);
// 255 when the player may strike the enemy with a window strike now, else 254.
uint8_t enemy_strike_window_test(GameObject* enemy);
// The enemy's own strike-window test (its strike_window_cb): 254 when it names none.
uint8_t enemy_strike_window(GameObject* enemy);
// The hit callback routine 0 installs: the grab check's answer when a hit was received, else 0.
int32_t enemy_hit_callback_default(GameObject* enemy);

// Installs class 2's dispatcher, release hook and descriptor rows (program start-up).
void enemy_class_install();
// Replaces the installed row of the row's kind with it, as a kind whose set-up needs more hit
// volumes, spheres or kind work than the common row gives (start-up, after enemy_class_install):
// the record size stays class 2's. False for a row of another class or an unknown kind.
bool enemy_class_row_set(const ObjectDescriptor& row);

// The strike-window answers.
inline constexpr uint8_t kWindowStrike = 255;
inline constexpr uint8_t kWindowNone = 254;
