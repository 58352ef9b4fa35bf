#pragma once
// What the system object's GS packets share: the screen's register values and the builder
// steps of a packet that sends A+D writes to the GS through VIF1 DIRECT.
#include <cstdint>

#include "emu/gs/gs_registers.h"
#include "sdk/packet_builder.h"

namespace sysgs {
inline constexpr uint32_t kScreenWidth = 512;
inline constexpr uint32_t kScreenHeight = 224;
inline constexpr uint32_t kFrameWidth = 8;          // FBW: 512 pixels
inline constexpr uint32_t kFbpBuffer0 = 8;          // frame buffer 0
inline constexpr uint32_t kFbpBuffer1 = 0;          // frame buffer 1
inline constexpr uint32_t kZbufValue = 0x3a000058;  // ZBP 0x58, PSMZ16S
inline constexpr uint64_t kTestNormal1 = 0x517fd;   // alpha > 0x7f or colour only; depth >=
inline constexpr uint64_t kTestNormal2 = 0x5020b;
inline constexpr uint64_t kTestEnvFirst = 0x30000;  // the draw environment's first TEST_1
inline constexpr uint64_t kTex1Value = 0x61;
inline constexpr uint64_t kClamp2d = 5;  // region clamp in both directions, as 2D drawing wants
// The 512x224 screen centred at 2048 in 12.4 fixed point.
inline constexpr uint64_t kXyOffset = uint64_t(0x7900) << 32 | 0x7000;
inline constexpr uint32_t kFbmskNoAlpha = 0xff000000;  // writes colour, keeps destination alpha
// The fixed third frame-buffer texture word.
inline constexpr uint64_t kFrameBufferTexThird = uint64_t(6) << 32 | 0x64020010;
inline constexpr GsScissor kScissorScreen =
    GsScissor{}.with_scax1(kScreenWidth - 1).with_scay1(kScreenHeight - 1);

inline constexpr uint32_t fbp_of_buffer(uint32_t index) {
  return (index & 1) ? kFbpBuffer1 : kFbpBuffer0;
}
inline constexpr GsFrame frame_of_buffer(uint32_t index) {
  return GsFrame{}.with_fbp(fbp_of_buffer(index)).with_fbw(kFrameWidth);
}

// DMA cnt with VIF NOP + DIRECT, then a PACKED A+D GIF tag (tag's other fields kept); the close
// counts QWC, DIRECT and NLOOP and appends the end tag, whose address it returns.
void open_ad_packet(PacketBuilder* b, void* packet, GifTag tag = GifTag{});
DmaTag* close_ad_packet(PacketBuilder* b);
}  // namespace sysgs
