#pragma once
// The player's weapon hits (what a strike of its weapon part gives the player, and the damage
// scaling of the part's attack) and the hits it receives (the guard, the damage, the reaction
// states and the dying state's revival).
#include <cstdint>

#include "game/object/game_object.h"

// ---- Weapon hits.
// 1 for a clean hit, 0 otherwise (nothing struck, or deflected by a guard or a hard surface).
int32_t pl_weapon_hit_apply(GameObject* player, GameObject* part);
// A deflection: the recoil bits (0x20000 heavy, 0x10000 light) and no hit-stop.
void pl_weapon_recoil(GameObject* player, GameObject* part, int32_t heavy);
void pl_weapon_hit_effects(GameObject* player, GameObject* part);
// The hit callback of the player's weapon parts: the owner's hit-stop by the struck enemy.
void pl_weapon_hitstop(GameObject* part);
// Scales the part's damage by level, special, charge; the special-mode bit of the player.
uint32_t pl_weapon_damage_scale(GameObject* player, GameObject* part);
// The form installed for the attack load: the part's owner is the player.
void pl_part_damage_scale(GameObject* part);
int32_t pl_weapon_attack_pct(GameObject* part, GameObject* player, int32_t level);
int32_t pl_special_attack_pct(GameObject* part, int32_t index, GameObject* player);
int32_t pl_weapon_power_model(GameObject* player, GameObject* part);

// The enemy's class row (0-4) that the hit-stop reads; the game layer installs it (none
// installed: row 0).
struct PlHitLink {
  int32_t (*class_row)(GameObject* enemy) = nullptr;
};
void pl_hit_link_install(const PlHitLink& link);

// ---- Hits received.
// The player's per-frame hit callback.
void pl_hit_receive(GameObject* player);
// Each frame after the routine: the type's hook and the player's own hit volumes.
void pl_hit_volumes_frame(GameObject* player);
int32_t pl_was_hit(GameObject* object);
int32_t pl_damage_amount(GameObject* player, int32_t damage, uint32_t attr_lo, uint32_t attr_hi);
void pl_recovery_time(GameObject* object, int32_t damage);
// Effects of a received hit: the family-5 hit effect and the attacking part's own effects.
void pl_hit_effect(GameObject* player);
void pl_hit_effect_by_part(GameObject* player);
// The guard's effects: the deflection (sound, sparks, vibration, push) and the parry spark.
void pl_guard_deflect(GameObject* player);
void pl_guard_spark(GameObject* player);
void pl_guard_hit_begin(GameObject* player);
void pl_hit_reaction_begin(GameObject* player);
// 0 none, 1 stock revival, 2 and 3 item revivals.
int32_t pl_revive_kind(GameObject* player);
// 0, 1 or 2: the roll side asked with the stick.
int32_t pl_recovery_dir(GameObject* player);
bool pl_getup_input(GameObject* player, uint32_t pressed);
void pl_mash_speed(GameObject* player);

// The difficulty byte as a table index (reported once when out of range).
uint32_t pl_hit_difficulty();
