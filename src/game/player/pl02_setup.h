#pragma once
// Player type 2: its set-up differences from the hero's, its equipment, its one-row action
// table, its idle step and its part of the action reset.
#include <cstdint>

struct GameObject;

// The action-step slot type 2's set-up installs its action step in.
inline constexpr uint8_t kPl02ActionSlot = 3;

int32_t pl02_action_step(GameObject* player);

// Where a weapon part's joint 0 hangs on the player's bone 16: offset and angles.
struct PlBoneMount {
  float x, y, z;
  int16_t ax, ay, az;
};
inline constexpr uint8_t kPl02WeaponBone = 16;
// The weapon part of types 2 and 3 made, its motions in bank 1 and hung on bone 16; false
// (reported) when it cannot be made.
bool pl02_weapon_mount(GameObject* player, int32_t weapon, int32_t sub, const PlBoneMount& at);
void pl02_action_reset_hook(GameObject* player);
// The weapon's pad vibration on a swing's hit frame.
void pl02_weapon_vibration(GameObject* player);

int32_t pl02_lunge(GameObject* player);
int32_t pl02_close_thrust(GameObject* player);
int32_t pl02_running_attack(GameObject* player);
int32_t pl02_close_action(GameObject* player);
int32_t pl02_strike(GameObject* player);
int32_t pl02_item_use(GameObject* player);
int32_t pl02_back_evade(GameObject* player);
// The back evade of types 2 and 3, whose own motion starts at their frame.
int32_t pl02_back_evade_from(GameObject* player, uint32_t start);
