#pragma once
// Effect family 21: the blade effects of the hero's weapon parts, shaped by the weapon mode: the
// crescent sweep and shimmer of a thrown blade with its mist, the straight slash, the ground
// strikes with their bouncing sparks, the ribbon and glints along the kind-2 part's blade, and
// the slash marked on a struck enemy.
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;

void fx21_main(EffectInstance* effect);

// Kind `kind` on a blade part in weapon mode `mode`.
void fx21_spawn_weapon_kind(GameObject* part, uint8_t kind, uint8_t mode);
// A blade's hit at the point toward the direction: flag 0 the ground-strike burst, any other
// the spark burst.
void fx21_spawn_weapon_hit(GameObject* part, uint8_t flag, uint8_t mode, const Vec4& point,
                           const Vec4& direction);
// The ribbon and glints along the object's kind-2 part; nothing without that part.
void fx21_spawn_on_part2(GameObject* object);
// The slash on an enemy struck by the blade, from its hit record.
void fx21_spawn_on_enemy(GameObject* enemy);
