#pragma once
// The emulated console's address space. Main memory keeps the console's own addresses from 0;
// the other regions sit at fixed addresses above it. Everything the console code points at with
// a 32-bit word lives in one of these regions.
#include <cstdint>

namespace emu {

enum class MemRegion : uint8_t { Main, Static, Iop, Vu0, Vu1, Scratch, MainStack, Count };

struct MemRegionInfo {
  MemRegion id;
  const char* name;
  uint32_t base;
  uint32_t size;
};

// Main memory is 64 MB: the game's memory map fills more than the console's 32 MB.
inline constexpr uint32_t kMainBase = 0x00000000;
inline constexpr uint32_t kMainSize = 0x04000000;
// Fixed pools of records that 32-bit words may point to, carved at start-up.
inline constexpr uint32_t kStaticBase = 0x04000000;
inline constexpr uint32_t kStaticSize = 0x02000000;
// The sub-processor's heap.
inline constexpr uint32_t kIopBase = 0x06000000;
inline constexpr uint32_t kIopSize = 0x00200000;
// The console stack of the main thread, for records that console code builds in a local (a
// console thread's stack is its own, given at its creation).
inline constexpr uint32_t kMainStackBase = 0x06200000;
inline constexpr uint32_t kMainStackSize = 0x00008000;
// Vector-unit data memories, at the addresses the console maps them to.
inline constexpr uint32_t kVu0Base = 0x11004000;
inline constexpr uint32_t kVu0Size = 0x00001000;
// VU1's data memory is the VIF interpreter's own (emu/vif): 2048 quadwords, twice the console's,
// as the interpreter has always addressed it.
inline constexpr uint32_t kVu1Base = 0x1100C000;
inline constexpr uint32_t kVu1Size = 0x00008000;
inline constexpr uint32_t kScratchBase = 0x70000000;
inline constexpr uint32_t kScratchSize = 0x00004000;

// A scratch-pad address in the forms the console's DMA knows (its own 0x7xxxxxxx, or an offset
// with the SPR bit, bit 31) as the address of the scratch pad here; the pad is 16 KB, so only
// the offset's low 14 bits count.
inline constexpr uint32_t scratch_address(uint32_t console_address) {
  return kScratchBase | (console_address & (kScratchSize - 1));
}

// The first page of main memory is never handed out, so address 0 stays null.
inline constexpr uint32_t kNullPageSize = 0x1000;

inline constexpr MemRegionInfo kMemRegions[] = {
    {MemRegion::Main, "main", kMainBase, kMainSize},
    {MemRegion::Static, "static", kStaticBase, kStaticSize},
    {MemRegion::Iop, "iop", kIopBase, kIopSize},
    {MemRegion::Vu0, "vu0", kVu0Base, kVu0Size},
    {MemRegion::Vu1, "vu1", kVu1Base, kVu1Size},
    {MemRegion::Scratch, "scratch", kScratchBase, kScratchSize},
    {MemRegion::MainStack, "main stack", kMainStackBase, kMainStackSize},
};
static_assert(sizeof(kMemRegions) / sizeof(kMemRegions[0]) == size_t(MemRegion::Count));

// One past the highest address of any region: the size of the host reservation.
inline constexpr uint64_t kAddressSpanEnd = uint64_t(kScratchBase) + kScratchSize;

inline constexpr const MemRegionInfo& region_info(MemRegion r) { return kMemRegions[size_t(r)]; }

}  // namespace emu
