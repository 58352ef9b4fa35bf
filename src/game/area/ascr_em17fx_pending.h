#pragma once
// Stand-ins for what area 0x919 asks of special enemies whose code does not exist yet:
// each only records what it was asked.
#include <cstdint>

struct GameObject;

// The special enemy of kind 0x1b keeps its model link in an attached record that area 0x919's
// picture pass clears after drawing the enemy into it.
void em1b_model_link_clear(GameObject* enemy);

struct Em17fxCalls {
  GameObject* last = nullptr;
  uint32_t em1b_link_clears = 0;
};
Em17fxCalls& em17fx_calls();
