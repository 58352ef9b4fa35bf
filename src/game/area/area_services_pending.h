#pragma once
// Stand-ins for services of the player's variant bodies that the stage-1 scripts call before
// those services exist: each records what it was asked.
#include <cstdint>

struct GameObject;

// Draws sprite n (1-3) of the hall's closing message from texture 0x1111 of texture area 1 as a
// 2D primitive in bucket 5.
void ascr_end_sprite_draw(uint32_t n, uint8_t alpha);

struct PendingServiceCalls {
  uint32_t sprite_draws = 0;
  uint32_t last_sprite = 0;
  uint8_t last_sprite_alpha = 0;
};
PendingServiceCalls& pending_service_calls();
