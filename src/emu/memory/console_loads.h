#pragma once
// Reading the game's packets in place: how much of a span starting at a console address lies in
// one memory region, and little-endian loads that assume no alignment.
#include <cstdint>
#include <cstring>

#include "emu/memory/console_memory.h"

// The bytes of [addr, addr + want) that lie inside the region holding addr (0 outside all).
inline uint64_t EmuReadableBytes(uint32_t addr, uint64_t want) {
  if (addr == 0) return 0;  // null
  emu::MemRegion r = emu::mem_region_of(addr);
  if (r == emu::MemRegion::Count) return 0;
  const emu::MemRegionInfo& info = emu::region_info(r);
  uint64_t left = uint64_t(info.base) + info.size - addr;
  return want < left ? want : left;
}

// Callers check the span first; these only convert and load. A checked span is never null, so
// past the checked builds (which fault on a span outside memory) the conversion is the add alone:
// the interpreters load every tag and code through here.
inline const uint8_t* EmuBytes(uint32_t addr) {
  if constexpr (emu::kCheckedMemory) return emu::to_ptr<const uint8_t>(addr);
  return emu::g_console_base + addr;
}
inline uint32_t EmuLoad32(uint32_t addr) {
  uint32_t v;
  std::memcpy(&v, EmuBytes(addr), 4);
  return v;
}
inline uint64_t EmuLoad64(uint32_t addr) {
  uint64_t v;
  std::memcpy(&v, EmuBytes(addr), 8);
  return v;
}
