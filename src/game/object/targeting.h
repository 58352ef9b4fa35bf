#pragma once
// Targeting: how enemies and room characters choose whom to fight (nearest visible candidate,
// retaliation, re-choice when the target is gone) and the per-frame table that tells each enemy
// how many others attack its victim and whether it is among the five nearest, so that enemies
// take turns.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/object/game_object.h"

inline constexpr uint32_t kTargetEngagedEnemies = 30;
inline constexpr uint32_t kTargetEngagedRoomCharacters = 10;
inline constexpr uint32_t kTargetAttackerSlots = 5;
inline constexpr float kTargetEmptyDistance = 30000.0f;
inline constexpr uint8_t kTargetNoSlot = 0xff;
inline constexpr uint8_t kTargetAnyKind = 0xff;
// Actor flag: engaged in a fight.
inline constexpr uint32_t kActorEngaged = 0x4;
// Actor flag word bit that keeps an enemy out of the table.
inline constexpr uint32_t kActorNotInTable = 0x10000;

struct TargetAttacker {
  float distance;
  emu::cptr<GameObject> attacker;
};

struct TargetRecord {
  emu::cptr<GameObject> victim;
  TargetAttacker slots[kTargetAttackerSlots];
};

struct TargetTable {
  emu::cptr<GameObject> engaged_enemies[kTargetEngagedEnemies];
  emu::cptr<GameObject> engaged_room_characters[kTargetEngagedRoomCharacters];
  TargetRecord player;
  TargetRecord candidates[2];
  uint8_t attacker_count;
  uint8_t attacker_kinds[kTargetEngagedEnemies];
  uint8_t engaged_enemy_count;
  uint8_t engaged_room_character_count;
};

TargetTable* target_table();

void target_table_rebuild();
void target_candidates_rebuild();
void target_candidate_add(GameObject* object);
void target_candidate_remove(GameObject* object);
// List 0 the player; 1, 2, 3 the class-1, class-2, class-3 lists. 1 changed, 0 same, -1 none.
int32_t target_select(GameObject* object, uint32_t list);
// 1 when the target changed, else 0; only enemies and room characters choose.
int32_t target_update(GameObject* object);
void target_check(GameObject* object);
void target_retaliate(GameObject* object);
void target_set(GameObject* object, GameObject* target);
uint32_t target_count_sharing(const GameObject* object);
uint8_t target_slot_index(const GameObject* object);
uint32_t target_slot_count(uint8_t kind);
