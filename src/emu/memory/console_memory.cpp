#include "emu/memory/console_memory.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace emu {
namespace {

uint8_t* reserve_console_memory() {
  // Reserve the whole span inaccessible, then open the regions: a stray address between
  // regions faults instead of reading another region's bytes.
  void* block =
      mmap(nullptr, kAddressSpanEnd, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) {
    std::fprintf(stderr, "console memory: cannot reserve %llu bytes\n",
                 static_cast<unsigned long long>(kAddressSpanEnd));
    std::abort();
  }
  auto* base = static_cast<uint8_t*>(block);
  for (const MemRegionInfo& r : kMemRegions) {
    if (mprotect(base + r.base, r.size, PROT_READ | PROT_WRITE) != 0) {
      std::fprintf(stderr, "console memory: cannot open region %s\n", r.name);
      std::abort();
    }
  }
  return base;
}

uint32_t g_static_cursor = 0;

}  // namespace

uint8_t* const g_console_base = reserve_console_memory();

MemRegion mem_region_of(uint32_t addr) {
  for (const MemRegionInfo& r : kMemRegions) {
    if (addr >= r.base && addr - r.base < r.size) return r.id;
  }
  return MemRegion::Count;
}

bool mem_range_ok(uint32_t addr, uint64_t size) {
  if (size == 0) size = 1;
  for (const MemRegionInfo& r : kMemRegions) {
    if (addr >= r.base && addr - r.base < r.size) return size <= uint64_t(r.size) - (addr - r.base);
  }
  return false;
}

void mem_fault(uint32_t addr, uint64_t size) {
  std::fprintf(stderr, "console memory: access of %llu bytes at 0x%08x outside every region\n",
               static_cast<unsigned long long>(size), addr);
  std::abort();
}

bool is_console_ptr(const void* p) {
  auto* b = static_cast<const uint8_t*>(p);
  if (b < g_console_base || uint64_t(b - g_console_base) >= kAddressSpanEnd) return false;
  return mem_region_of(uint32_t(b - g_console_base)) != MemRegion::Count;
}

void mem_clear_all() {
  for (const MemRegionInfo& r : kMemRegions) {
    // MADV_DONTNEED on private anonymous memory gives zero pages back cheaply.
    if (madvise(g_console_base + r.base, r.size, MADV_DONTNEED) != 0)
      std::memset(g_console_base + r.base, 0, r.size);
  }
  g_static_cursor = 0;
}

void* console_static_bytes(uint64_t size, uint32_t align) {
  uint64_t start = (uint64_t(g_static_cursor) + align - 1) & ~uint64_t(align - 1);
  if (start + size > kStaticSize) {
    std::fprintf(stderr, "console memory: static-data region full (%llu bytes asked)\n",
                 static_cast<unsigned long long>(size));
    return nullptr;
  }
  g_static_cursor = uint32_t(start + size);
  uint8_t* p = g_console_base + kStaticBase + start;
  std::memset(p, 0, size);
  return p;
}

uint32_t console_static_used() { return g_static_cursor; }

}  // namespace emu
