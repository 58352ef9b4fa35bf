#pragma once
// Stage B: a maze of small arena rooms (0xB00-0xBBD) that all run one script, reading what is
// room-specific from tables by the room's low byte. A room clears when its enemies are gone;
// in the chain rooms 0xBB0-0xBBB the switches must be set as well. Four rooms hold a sealed
// pick-up whose placed effect runs until the seal opens.
#include <cstdint>

#include "game/area_control/area_control.h"
#include "game/flow/trigger_records.h"

struct EffectInstance;

// One room's rows: its objects and triggers (each list ended by its end record) and the four
// glint bytes.
inline constexpr uint32_t kAscrBRoomObjects = 4, kAscrBRoomTriggers = 9;
struct AscrBRoom {
  AreaObjectRecord objects[kAscrBRoomObjects];
  TriggerRecord triggers[kAscrBRoomTriggers];
  uint8_t glints[4];
};
// The rows of the room, or null for a room the tables have none for.
const AscrBRoom* ascr_b_room(uint8_t room);
// The record count of a list before its end record.
uint32_t ascr_b_trigger_count(const AscrBRoom& room);

// The script of every stage-B slot.
void ascr_b_shared_main();
void ascr_b_spawn_seal_effects();
void ascr_b_seal_effect_update(EffectInstance* e);
// -1 outside pass 1; in it the second stage model is hidden and of the first only parts 1, 2,
// 28-31 and 74-76 are drawn.
int32_t ascr_b_part_filter(uint32_t pass, uint32_t model, uint32_t part);

int32_t ascr_b40_message_cond();
int32_t ascr_b40_check_cond();
int32_t ascr_b40_pickup_cond();
int32_t ascr_b50_message_cond();
int32_t ascr_b50_check_cond();
int32_t ascr_b50_pickup_cond();
int32_t ascr_b70_message_cond();
int32_t ascr_b70_check_cond();
int32_t ascr_b70_pickup_cond();
int32_t ascr_b90_message_cond();
int32_t ascr_b90_check_cond();
int32_t ascr_b90_pickup_cond();
// Flag 2207 clear and the pick-up delay run out.
int32_t ascr_b_pickup_delay_cond();
// The pick-up delay counter (2 at set-up, counted down every frame).
extern uint16_t ascr_b_pickup_delay;
