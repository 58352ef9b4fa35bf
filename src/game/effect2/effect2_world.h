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
}  // namespace fx2
