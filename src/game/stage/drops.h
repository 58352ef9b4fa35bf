#pragma once
// Screen drops running over the camera lens, the surveillance look (scan lines and a moving
// dark band) and the double-image overlay behind the item-get screen.
#include <cstdint>

struct PacketBuilder;

struct ScreenDrop {
  float x;     // screen x 0..511
  float y;     // screen y 0..223
  float size;  // width in pixels
};
static_assert(sizeof(ScreenDrop) == 12);

inline constexpr uint32_t kScreenDropMax = 512;

// The prebuilt packets of one frame buffer (console addresses, each a chain ended by a return
// tag so the screen chain reaches it with a call tag).
struct ScreenPackets {
  uint32_t drop_begin[2];
  uint32_t drop_end[2];
  uint32_t scan_lines[2];
};

// Lays the drop pool and both buffers' packets out at the resident top and moves it past them.
// False when resident memory is full (no drops can then be added).
bool scrfx_drops_setup(ScreenPackets* out);
// The new drop, or null when 512 are live (or there is no pool).
ScreenDrop* scrfx_drop_add(float x, float y, float size);
void scrfx_drops_reset();
uint32_t scrfx_drop_count();
// Appends the sprites of every live drop to the chain being built (between the begin and end
// packets).
void scrfx_drops_draw(PacketBuilder* b);
// Appends the moving dark band (after the scan-line packet).
void scrfx_band_draw(PacketBuilder* b);
// The item-get screen's double image; linked into layer 14.
void screen_double_image_draw(uint8_t strength);
