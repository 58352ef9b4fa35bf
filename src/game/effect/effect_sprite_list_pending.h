#pragma once
// The effect system's per-frame sprite list, whose owner is still being built (see PENDING.md):
// users append sprite records each frame; the stand-in only counts what it is handed.
#include <cstdint>

// Appends the sprite record at the console address.
void effect_sprite_list_append(uint32_t record);

struct EffectSpriteListCalls {
  uint32_t appended = 0;
  uint32_t last = 0;  // the console address of the last record handed
};
EffectSpriteListCalls& effect_sprite_list_calls();
