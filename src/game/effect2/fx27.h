#pragma once
// Effect family 27: the segmented weapon part's water — marks and splashes where a segment lands
// and drops that run off its joints — and the spray from the tip of the player's part 0x12.
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;

void fx27_main(EffectInstance* effect);

// The drops of the segmented part in its mode (0-2); nothing without the part or its model.
void fx27_spawn_weapon_a(GameObject* part, uint8_t mode);
// The landing of a segment at the point, with the caller's value kept; 1 when none was made.
int32_t fx27_spawn_weapon_b(uint8_t mode, const Vec4& point, GameObject* part, uint32_t value);
// The spray from joint 11 of the player's part 0x12 and its sound; nothing without the part.
void fx27_spawn_player(int32_t mode);
