#pragma once
// Stand-ins for what areas 0x911 and 0x919 ask of special enemies whose code does not exist yet:
// each only records what it was asked.
#include <cstdint>

struct GameObject;

// The event step of the special enemy of kind 0x18 that area 0x911's event drives each frame.
void em18_event_step(uint16_t event_frame);

// The special enemy of kind 0x1b keeps its model link in an attached record that area 0x919's
// picture pass clears after drawing the enemy into it.
void em1b_model_link_clear(GameObject* enemy);

struct Em17fxCalls {
  GameObject* last = nullptr;
  uint32_t em18_steps = 0;
  uint16_t em18_frame = 0;
  uint32_t em1b_link_clears = 0;
};
Em17fxCalls& em17fx_calls();
