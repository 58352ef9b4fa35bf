#pragma once
// Packet steps the stage's projection, shadow and screen passes share: A+D writes sent through
// VIF DIRECT behind a flush code, and the display record's register values.
#include <cstdint>

#include "emu/gs/gs_registers.h"
#include "sdk/packet_builder.h"

namespace stagegs {
inline constexpr uint64_t kZbufNoWrite = 0x13a000058ull;  // ZMSK: depth test, no depth writes
inline constexpr uint64_t kZbufWrite = 0x3a000058ull;
inline constexpr uint64_t kTestNormal = 0x517fd;
inline constexpr uint64_t kXyOffsetScreen = uint64_t(0x7900) << 32 | 0x7000;

inline constexpr uint64_t pair(uint32_t lo, uint32_t hi) { return uint64_t(hi) << 32 | lo; }
// SCISSOR of x0..x1, y0..y1.
inline constexpr uint64_t scissor(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
  return uint64_t(x0) | uint64_t(x1) << 16 | uint64_t(y0) << 32 | uint64_t(y1) << 48;
}
// XYZ2/XYZ3 of 12.4 x and y (z 0).
inline constexpr uint64_t xy(uint32_t x, uint32_t y) { return (x & 0xffff) | (y & 0xffff) << 16; }
// UV of texel coordinates (10.4 fixed point).
inline constexpr uint64_t uv(uint32_t u, uint32_t v) {
  return (u << 4 & 0x3fff) | (v << 4 & 0x3fff) << 16;
}

// Opens a cnt tag whose VIF words are vif_code then DIRECT, and a PACKED A+D GIF tag.
void open(PacketBuilder* b, uint32_t vif_code);
// Closes the GIF tag and DIRECT; the DMA tag stays open for more.
void close_gif(PacketBuilder* b);
// A further A+D GIF tag in the same cnt (a new DIRECT).
void reopen(PacketBuilder* b);
void ad(PacketBuilder* b, uint8_t reg, uint64_t value);
// Closes what is open and appends a return tag (whose VIF words are vif_code, NOP).
void ret(PacketBuilder* b, uint32_t vif_code = 0);
// Closes what is open and appends an end tag; returns it.
DmaTag* end(PacketBuilder* b);
// Call tag to a packet ending in a return.
void call(PacketBuilder* b, uint32_t packet);
uint32_t vif(uint32_t cmd);

// The current draw environment's FRAME_1 and XYOFFSET_1, the screen's usual values without one.
uint64_t display_frame();
uint64_t display_xyoffset();
// The 512 x 224 screen's scissor.
inline constexpr uint64_t kScissorScreen = scissor(0, 511, 0, 223);
}  // namespace stagegs
