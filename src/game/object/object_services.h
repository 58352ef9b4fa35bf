#pragma once
// Services of the game-object layer: costume variants, enemy overrides and collision set-up.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

// The costume variant of character 0 or 1.
uint8_t pl_variant_of(int32_t character);

// Selects the override record of an enemy kind; returns it (its first byte is compared with
// byte 2 of type-148 chunks).
const uint8_t* enemy_override_select(int32_t kind);
// The record selected last.
const uint8_t* enemy_override_selected();

void collision_world_reset();
// Builds the collision cell tables from the chunk in place (console address).
void collision_data_load(uint32_t data, uint32_t size);
void area_zone_table_set(uint32_t table);

// A request to move a collision polygon group over a number of frames (64 bytes, as area scripts
// keep them in their data).
struct CollisionGroupMove {
  int32_t group;
  int32_t frames;
  int16_t turn[3];    // totals about x, y and z
  uint16_t end_mode;  // what the group does once moved (area start: 1 on, 2 off)
  uint8_t unread[16];
  Vec4 from;
  Vec4 to;
};
static_assert(sizeof(CollisionGroupMove) == 64);
// 0 started, 1 refused.
int32_t collision_group_move(const CollisionGroupMove* request);
// The collision world's grid exponent of an area code (cells of 2 to that power units).
uint8_t collision_grid_exponent(uint16_t area_code);
