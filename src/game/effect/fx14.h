#pragma once
// Effect family 14: the glows, sparks and flashes of the player characters and their weapons.
// The family main is fx14_main (effect_families.h); these are its spawners, called by the
// player-character, weapon-part and object code and by the family's own kinds.
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;

// Hand charge glows.
EffectInstance* fx14_spawn_on_character(int32_t kind, GameObject* character, int32_t level);
EffectInstance* fx14_spawn_player_set(GameObject* character, int8_t type, uint16_t frames);
EffectInstance* fx14_spawn_player_pair_2(GameObject* character);

// Body auras and the special-move burst. fx14_spawn_on_object (effect_services.h) makes these
// and drops the answer: 1, or 0 for type 6 and above.
int32_t fx14_spawn_on_object_answer(GameObject* character, int32_t type);
void fx14_spawn_player_burst(GameObject* character, uint16_t frames);
void fx14_draw(EffectInstance* effect);

// Weapon glows. The weapon set-ups answer -1 without a weapon, 0 without its part, else 1 with
// the last instance made (null when none).
struct Fx14WeaponSpawn {
  int32_t status;
  EffectInstance* last;
};
Fx14WeaponSpawn fx14_spawn_part_pair(GameObject* character, uint32_t mode, uint32_t level,
                                     uint16_t frames);
Fx14WeaponSpawn fx14_spawn_player_weapon_set(GameObject* character, int32_t second);
void fx14_spawn_weapon_glow(GameObject* part, GameObject* character, uint32_t options,
                            uint32_t level, uint32_t row, uint32_t part_index);
void fx14_spawn_special_glow(GameObject* part, GameObject* character, uint32_t options,
                             uint32_t row, uint32_t part_index);
void fx14_spawn_charge_glows(GameObject* character, uint32_t level);
void fx14_spawn_special_glows(GameObject* character, uint32_t mode);

// Flashes, rings and impact marks. fx14_spawn_weapon answers the advanced angle in its low 16
// bits.
uint32_t fx14_spawn_weapon(const Vec4& position, int32_t angle, float spread);
void fx14_flash_init_glow(EffectInstance* effect, uint32_t half);
void fx14_flash_init_ring(EffectInstance* effect, uint32_t narrow);
void fx14_flash_init_burst_ring(EffectInstance* effect, uint32_t index);
void fx14_flash_init_wide_ring(EffectInstance* effect, uint32_t index);
// The aim angles that fx14_flash_init_ring reads, set just before rings are made.
void fx14_set_aim_angles(int32_t x, int32_t y);
