#pragma once
// The closed chest prop (class-5 kind 0xb0) and the level seals (0xb1-0xb6).
#include <cstdint>

#include "game/object/stage_kind_sets.h"

struct GameObject;
struct EffectInstance;

// The level seal's wait and the events of this frame its effects react to: 0x1 the trigger was
// used, 0x2 the first stage lit, 0x4 a later stage lit, 0x8 the check failed, 0x10 opening.
struct LevelSealWork {
  int16_t timer0;
  uint8_t events;
  uint8_t spare;
};
static_assert(sizeof(LevelSealWork) <= kLevelSealWorkBytes);

void sobj5_b0_run(GameObject* object);
void sobj5_b1_run(GameObject* object);
// The seal's three glows (effect 0xff0002, indices 0-2); each lights its sparks when its event
// comes.
void sobj5_b1_fx_spawn(GameObject* seal);
void sobj5_b1_fx_update(EffectInstance* effect);
// The player's level (0-2) the seals compare their own with: the player's weapon level byte.
uint8_t sobj_player_level();
