#pragma once
// The console's DMA channels. A channel's registers keep the console's layout (32-bit registers
// at a 16-byte stride); writing CHCR runs the whole transfer inside the write.
#include <cstdint>
#include <string>

#include "emu/gs/word_field.h"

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

struct DmaChcr {
  uint32_t raw = 0;
  bool dir() const { return raw & kChcrDir; }
  uint32_t mod() const { return (raw & kChcrModMask) >> kChcrModShift; }
  bool tte() const { return raw & kChcrTte; }
  bool tie() const { return raw & kChcrTie; }
  bool str() const { return raw & kChcrStr; }
  constexpr DmaChcr with_dir(bool v) const { return {hw::put_field(raw, 0, 1, v)}; }
  constexpr DmaChcr with_mod(uint32_t v) const { return {hw::put_field(raw, kChcrModShift, 2, v)}; }
  constexpr DmaChcr with_tte(bool v) const { return {hw::put_field(raw, 6, 1, v)}; }
  constexpr DmaChcr with_tie(bool v) const { return {hw::put_field(raw, 7, 1, v)}; }
  constexpr DmaChcr with_str(bool v) const { return {hw::put_field(raw, 8, 1, v)}; }
  bool operator==(const DmaChcr&) const = default;
};

enum class DmaTagId : uint8_t { Refe, Cnt, Next, Ref, Refs, Call, Ret, End };

// A chain's 128-bit DMA tag; the upper 64 bits are two VIF codes when TTE is set.
struct DmaTag {
  uint64_t lo = 0;
  uint64_t hi = 0;
  uint32_t qwc() const { return uint32_t(lo) & 0xffff; }
  uint32_t pce() const { return uint32_t(lo >> 26) & 3; }
  DmaTagId id() const { return DmaTagId((lo >> 28) & 7); }
  bool irq() const { return (lo >> 31) & 1; }
  uint32_t addr() const { return uint32_t(lo >> 32); }
  // ADDR names the scratch pad (bit 63 of the tag, bit 31 of ADDR).
  bool spr() const { return lo >> 63; }
  // The two VIF codes of the upper half, sent before the data when TTE is set.
  uint32_t vif0() const { return uint32_t(hi); }
  uint32_t vif1() const { return uint32_t(hi >> 32); }
  constexpr DmaTag with_qwc(uint32_t v) const { return {hw::put_field(lo, 0, 16, v), hi}; }
  constexpr DmaTag with_pce(uint32_t v) const { return {hw::put_field(lo, 26, 2, v), hi}; }
  constexpr DmaTag with_id(DmaTagId v) const { return {hw::put_field(lo, 28, 3, uint64_t(v)), hi}; }
  constexpr DmaTag with_irq(bool v) const { return {hw::put_field(lo, 31, 1, v), hi}; }
  constexpr DmaTag with_addr(uint32_t v) const { return {hw::put_field(lo, 32, 32, v), hi}; }
  constexpr DmaTag with_vif0(uint32_t v) const { return {lo, hw::put_field(hi, 0, 32, v)}; }
  constexpr DmaTag with_vif1(uint32_t v) const { return {lo, hw::put_field(hi, 32, 32, v)}; }
  bool operator==(const DmaTag&) const = default;
  std::string describe() const;
};

// Tags walked in one transfer before it is ended as runaway: far above any real frame, which
// holds tens of thousands.
inline constexpr uint32_t kEmuDmaMaxTags = 1u << 21;
// Return addresses the call stack holds; the game nests at most three calls.
inline constexpr uint32_t kEmuDmaCallStackSize = 16;

// The console address that a DMA address (a tag's ADDR, TADR, MADR) names: with the SPR bit
// (bit 31) an offset into the scratch pad; otherwise the address itself, which is the scratch
// pad too when its top nibble is 7.
uint32_t EmuDmaResolveAddress(uint32_t address);

// The channel of that number, or null outside 0-8.
EmuDmaChannel* EmuGetDmaChannel(int index);

// Stores CHCR and, for one of the nine channels, runs the transfer at once.
void EmuDmaWriteChcr(EmuDmaChannel* channel, uint32_t value);
uint32_t EmuDmaReadChcr(const EmuDmaChannel* channel);

// Normal-mode transfer toward memory (the picture-decoder and scratch-pad paths).
void EmuDmaRecvNormal(EmuDmaChannel* channel, uint32_t address, uint32_t quadwords);
// The transfer of channel number index (1 VIF1, 2 GIF; others get no data).
void EmuDmaRunChannel(EmuDmaChannel* channel, int index);
// The tag after the tag at tag (console addresses), or 0 at the end of the chain; pushes and
// pops the call stack.
uint32_t EmuDmaNextTag(uint32_t tag);
// Prints the chain from first (debug output, on errors).
void EmuDmaDumpChain(uint32_t first);
