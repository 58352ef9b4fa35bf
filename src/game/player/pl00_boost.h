#pragma once
// The hero's code that other subsystems reach outside its action table: type 4's boost gauge and
// its two pick-ups, the transformation armed by a special enemy and charged by pick-ups, the
// forced state 23 it ends in, and the retarget after the item throw.
#include <cstdint>

struct GameObject;

// The four difficulty tables; a difficulty byte outside 0-3 reads as the nearest of them.
struct Pl00BoostTables {
  int32_t count_need, mode_length, mode_bonus, charge_need;
};
const Pl00BoostTables& pl00_boost_tables();

void pl04_boost_tick(GameObject* player);
void pl04_pickup_count(GameObject* player);
void pl04_pickup_charge(GameObject* player);
int32_t pl00_transform_arm(GameObject* player);
void pl_clear_flag_40000(GameObject* player);
bool pl_special_state_test(GameObject* player);
int32_t pl00_transform_charge_left(GameObject* player);
void pl_set_flag_800(GameObject* player);

// 1 when a new lock was taken.
int32_t pl00_retarget(GameObject* player);

// What the game layer answers state 23: the claim of the new weapon's file (a null entry claims
// nothing).
struct Pl00BoostLink {
  int32_t (*file_claim)(int32_t file) = nullptr;
};
void pl00_boost_link_install(const Pl00BoostLink& link);

// The push of the slide sub-states: the start answers 1 in the special mode; the keep answers 1
// while the push goes on.
struct MotionController;
int32_t pl00_push_start(GameObject* player, MotionController* controller);
int32_t pl00_push_keep(GameObject* player, MotionController* controller);
