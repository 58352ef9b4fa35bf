#include "emu/memory/console_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <utility>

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
uint32_t g_static_generation = 0;

}  // namespace

uint8_t* const g_console_base = reserve_console_memory();

MemRegion mem_region_beyond_main(uint32_t addr) {
  for (const MemRegionInfo& r : kMemRegions) {
    if (addr >= r.base && addr - r.base < r.size) return r.id;
  }
  return MemRegion::Count;
}

namespace {

// Region I's bounds are constants of the code rather than reads of the table: the check runs
// under every checked access to the scratch pad, the VU memories and the static records, which
// in an instrumented build would otherwise pay for each table read.
template <size_t I>
bool range_in_region(uint32_t addr, uint64_t size) {
  constexpr uint32_t base = kMemRegions[I].base, span = kMemRegions[I].size;
  return addr - base < span && size <= uint64_t(span) - (addr - base);
}

template <size_t... I>
bool range_in_a_region(uint32_t addr, uint64_t size, std::index_sequence<I...>) {
  return (range_in_region<I>(addr, size) || ...);
}

}  // namespace

bool mem_range_beyond_main_ok(uint32_t addr, uint64_t size) {
  // The regions do not overlap, so the one region holding addr is the only one that can hold
  // the range.
  return range_in_a_region(addr, size == 0 ? 1 : size,
                           std::make_index_sequence<std::size(kMemRegions)>());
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
  ++g_static_generation;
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
uint32_t console_static_generation() { return g_static_generation; }

namespace {

constexpr uint64_t kPage = 4096;

// The kernel's page map of this process: per page, bit 63 present, bit 62 swapped. A page of
// this private anonymous reservation that is neither holds zeros. Null when it cannot be read.
int page_map() {
  static const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  return fd;
}

// Of the n (at most 512) pages from the host page first, which the page map knows to be zero
// (known[i]); none when the map cannot be read.
void untouched_pages(const uint8_t* first, uint64_t n, bool* known) {
  std::fill(known, known + n, false);
  const int fd = page_map();
  if (fd < 0) return;
  uint64_t entries[512];
  const uint64_t index = reinterpret_cast<uintptr_t>(first) / kPage;
  const ssize_t got = pread(fd, entries, n * 8, off_t(index * 8));
  for (uint64_t i = 0; got > 0 && i < uint64_t(got) / 8; ++i) known[i] = (entries[i] >> 62) == 0;
}

}  // namespace

uint64_t mem_zero_bytes(uint32_t addr, uint64_t max) {
  uint64_t room = 0;
  for (const MemRegionInfo& r : kMemRegions)
    if (addr >= r.base && addr - r.base < r.size) room = uint64_t(r.size) - (addr - r.base);
  max = std::min(max, room);
  static const uint8_t kZero[kPage] = {};
  const uint8_t* p = g_console_base + addr;
  uint64_t n = 0;
  // Zero bytes of the next len from p + n, adding them to n; false at the first other byte.
  auto scan = [&](uint64_t len) {
    if (std::memcmp(p + n, kZero, len) == 0) {
      n += len;
      return true;
    }
    while (p[n] == 0) ++n;
    return false;
  };
  while (n < max) {
    const uint64_t to_border = kPage - (reinterpret_cast<uintptr_t>(p + n) % kPage);
    if (to_border != kPage || max - n < kPage) {
      if (!scan(std::min(to_border, max - n))) break;
      continue;
    }
    // Whole pages, a batch at a time: those the page map knows are skipped, the rest read.
    bool known[512];
    const uint64_t pages = std::min<uint64_t>((max - n) / kPage, 512);
    untouched_pages(p + n, pages, known);
    for (uint64_t i = 0; i < pages; ++i) {
      if (known[i]) {
        n += kPage;
      } else if (!scan(kPage)) {
        return n;
      }
    }
  }
  return n;
}

}  // namespace emu
