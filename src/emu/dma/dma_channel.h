#pragma once
// The console's DMA channels. A channel's registers keep the console's layout (32-bit registers
// at a 16-byte stride); writing CHCR runs the whole transfer inside the write.
#include <cstdint>

struct EmuDmaRegister {
  uint32_t value = 0;
  uint32_t unused[3] = {};
};

struct EmuDmaChannel {
  EmuDmaRegister chcr;
  EmuDmaRegister madr;
  EmuDmaRegister qwc;
  EmuDmaRegister tadr;
  EmuDmaRegister asr0;
  EmuDmaRegister asr1;
  EmuDmaRegister reserved[2];
  EmuDmaRegister sadr;
};
static_assert(sizeof(EmuDmaChannel) == 9 * 16);

// 0 VIF0, 1 VIF1, 2 GIF, 3 from-IPU, 4 to-IPU, 5-7 sub-processor, 8 from-scratch-pad.
inline constexpr int kEmuDmaChannelCount = 9;
inline constexpr int kEmuDmaVif1 = 1;
inline constexpr int kEmuDmaGif = 2;

// CHCR fields the emulation reads.
inline constexpr uint32_t kChcrDir = 1u << 0;
inline constexpr uint32_t kChcrModShift = 2;
inline constexpr uint32_t kChcrModMask = 3u << kChcrModShift;
inline constexpr uint32_t kChcrTte = 1u << 6;
inline constexpr uint32_t kChcrTie = 1u << 7;
inline constexpr uint32_t kChcrStr = 1u << 8;

// The channel of that number, or null outside 0-8.
EmuDmaChannel* EmuGetDmaChannel(int index);

// Stores CHCR and, for one of the nine channels, runs the transfer at once.
void EmuDmaWriteChcr(EmuDmaChannel* channel, uint32_t value);
uint32_t EmuDmaReadChcr(const EmuDmaChannel* channel);
