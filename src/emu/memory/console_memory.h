#pragma once
// Console addresses and host pointers. A console address is a uint32_t; to_ptr/to_addr are the
// only way between the two. The whole address span is one host reservation, so the conversion
// is an add; the gaps between regions are inaccessible and fault when touched.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "emu/memory/memory_map.h"

namespace emu {

// Base of the host reservation; set before main() runs.
extern uint8_t* const g_console_base;

// True when [addr, addr + size) lies inside one region (size 0 counts as a 1-byte probe).
bool mem_range_beyond_main_ok(uint32_t addr, uint64_t size);
inline bool mem_range_ok(uint32_t addr, uint64_t size) {
  // Every checked access asks this, and nearly all of them lie in main memory: that answer
  // stays inline, the other regions are walked out of line.
  if (addr - kMainBase < kMainSize) return size <= uint64_t(kMainSize) - (addr - kMainBase);
  return mem_range_beyond_main_ok(addr, size);
}
// The region holding addr, or MemRegion::Count.
MemRegion mem_region_beyond_main(uint32_t addr);
inline MemRegion mem_region_of(uint32_t addr) {
  // Nearly every address a packet or a chain names lies in main memory: that test stays inline.
  if (addr - kMainBase < kMainSize) return MemRegion::Main;
  return mem_region_beyond_main(addr);
}

[[noreturn]] void mem_fault(uint32_t addr, uint64_t size);

#if defined(VDR3_CHECKED_MEMORY) || !defined(NDEBUG)
inline constexpr bool kCheckedMemory = true;
#else
inline constexpr bool kCheckedMemory = false;
#endif

template <typename T = uint8_t>
inline T* to_ptr(uint32_t addr) {
  if (addr == 0) return nullptr;
  if constexpr (kCheckedMemory) {
    constexpr uint64_t size =
        std::is_void_v<T> ? 1 : sizeof(std::conditional_t<std::is_void_v<T>, char, T>);
    if (!mem_range_ok(addr, size)) mem_fault(addr, size);
  }
  return reinterpret_cast<T*>(g_console_base + addr);
}

inline uint32_t to_addr(const void* p) {
  if (p == nullptr) return 0;
  const uint8_t* b = static_cast<const uint8_t*>(p);
  uint64_t off = uint64_t(b - g_console_base);
  if constexpr (kCheckedMemory) {
    if (b < g_console_base || off >= kAddressSpanEnd || !mem_range_ok(uint32_t(off), 1))
      mem_fault(uint32_t(off), 1);
  }
  return uint32_t(off);
}

// True when p points into console memory.
bool is_console_ptr(const void* p);

// A 32-bit field holding a console address of a T.
template <typename T>
struct cptr {
  uint32_t addr = 0;

  cptr() = default;
  explicit cptr(uint32_t a) : addr(a) {}
  cptr(T* p) : addr(to_addr(p)) {}  // NOLINT: plain assignment from a pointer reads naturally
  cptr(std::nullptr_t) {}           // NOLINT

  T* get() const { return to_ptr<T>(addr); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return addr != 0; }
  bool operator==(const cptr&) const = default;
};
static_assert(sizeof(cptr<int>) == 4);

// Zeroes main memory, the sub-processor heap, the VU memories and the scratch pad, and empties
// the static-data region (for tests and for a fresh start).
void mem_clear_all();

// Carves count zero-initialised Ts from the static-data region, 16-byte aligned. The pools live
// for the whole run. Returns null (and reports) when the region is full.
void* console_static_bytes(uint64_t size, uint32_t align);

template <typename T>
T* console_static(uint32_t count) {
  static_assert(std::is_trivially_destructible_v<T>, "console records are never destroyed");
  void* p = console_static_bytes(uint64_t(sizeof(T)) * count, alignof(T) > 16 ? alignof(T) : 16);
  if (!p) return nullptr;
  T* first = static_cast<T*>(p);
  for (uint32_t i = 0; i < count; ++i) new (first + i) T();
  return first;
}

// Bytes of the static-data region handed out so far.
uint32_t console_static_used();
// How many times the static-data region has been emptied: a record carved on first use is
// carved again when this changes, since its old place now belongs to whatever is carved next.
uint32_t console_static_generation();

// How many bytes from addr are zero, at most max and never past addr's region. Pages the
// program has not touched since they were last given back are zero without being read, so a
// scan through megabytes of untouched memory costs microseconds.
uint64_t mem_zero_bytes(uint32_t addr, uint64_t max);

}  // namespace emu
