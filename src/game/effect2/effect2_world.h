#pragma once
// What families 16-31 ask of the layers above them (the attached parts and the player's
// character code), installed by the game's start-up. An empty entry answers: no part, weapon
// mode 0, no finisher part, a zero attachment offset and no target.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

struct Effect2World {
  GameObject* (*part_find)(GameObject* owner, uint32_t kind, uint32_t key) = nullptr;
  // The player's weapon mode (0-2 in use).
  int32_t (*weapon_mode)(GameObject* player) = nullptr;
  // The finisher weapon part against the struck object; the part or null.
  GameObject* (*finisher_part)(GameObject* struck, uint8_t flag) = nullptr;
  // The part's position relative to the joint it hangs on (w = 1).
  Vec4 (*part_offset)(const GameObject* part) = nullptr;
  // The object a weapon part was started for.
  GameObject* (*part_target)(const GameObject* part) = nullptr;

  // What the families of the chain and blade weapons read of the player and its parts.
  uint32_t (*action_flags)(GameObject* player) = nullptr;
  uint32_t (*hit_state)(GameObject* player) = nullptr;
  // Chain 0's first path link; 0 without the chain.
  int32_t (*chain_state)(GameObject* player) = nullptr;
  void (*weapon_action)(GameObject* player) = nullptr;
  // Kind of the player's current weapon part.
  uint8_t (*weapon_kind)(GameObject* player) = nullptr;
  // The part's attachment vector 0 or 1 (relative to its joint 0, w 1).
  Vec4 (*part_attachment)(const GameObject* part, uint32_t index) = nullptr;
  // The swing index of a weapon part (a row of the swing-direction tables).
  uint8_t (*swing_index)(const GameObject* part) = nullptr;
  // A thrown blade part's work record: where it flies, its velocity and its 16-bit timer; false
  // for a part that keeps none.
  bool (*blade_work)(const GameObject* part, Vec4* position, Vec4* velocity,
                     uint16_t* timer) = nullptr;
};
void effect2_world_install(const Effect2World& world);
const Effect2World& effect2_world();

namespace fx2 {
GameObject* part_find(GameObject* owner, uint32_t kind, uint32_t key);
// The player's weapon mode, clamped to the modes the tables have rows for (0-2).
uint8_t weapon_mode();
GameObject* finisher_part(GameObject* struck, uint8_t flag);
Vec4 part_offset(const GameObject* part);
GameObject* part_target(const GameObject* part);
uint32_t action_flags(GameObject* player);
uint32_t hit_state(GameObject* player);
int32_t chain_state(GameObject* player);
void weapon_action(GameObject* player);
uint8_t weapon_kind(GameObject* player);
Vec4 part_attachment(const GameObject* part, uint32_t index);
uint8_t swing_index(const GameObject* part);
// The blade's timer, 0 for a part without a work record.
uint16_t blade_timer(const GameObject* part);
// The blade's position and velocity; the part's own position and no velocity without a record.
void blade_motion(const GameObject* part, Vec4* position, Vec4* velocity);
}  // namespace fx2
