#pragma once
// The background picture shown behind everything else.
#include <cstdint>

struct BgState {
  uint32_t shown = 0;   // bit 0: the background is shown
  uint32_t hidden = 0;  // bit 0: hidden; bit 1 always set after the start
};
extern BgState g_BgState;

inline constexpr uint32_t kBgShown = 0x1;

void bg_init();
// Per frame while shown bit 0 is set: draws the selected picture over the back buffer.
void bg_frame_render();
