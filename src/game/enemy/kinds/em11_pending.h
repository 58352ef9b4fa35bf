#pragma once
// What em11 reads and writes of the player that the player does not keep yet: his special-attack
// mode byte with the global special-attack word, his no-hit count and his body flag 0x2000 while
// an enemy clings to him. Until the player keeps them they live here (no special attack runs).
#include <cstdint>

struct GameObject;

struct Em11PlayerFields {
  uint8_t special_mode = 0;
  uint32_t special_word = 0;
  uint8_t no_hit_frames = 0;
  uint32_t body_flags = 0;
};
Em11PlayerFields& em11_player_fields(GameObject* player);
