#pragma once
// What the operation-list fuzz targets share: their input read as op bytes and fixed-size
// little-endian arguments, and console memory cleared between inputs.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "emu/memory/console_memory.h"

namespace fuzz {

// The input, taken a few bytes at a time; bytes past its end read as 0, so that every cut of
// an input is still a whole list of operations.
struct Reader {
  const uint8_t* p;
  size_t n;
  bool empty() const { return n == 0; }
  uint64_t take(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      uint64_t b = 0;
      if (n) {
        b = *p++;
        --n;
      }
      v |= b << (8 * i);
    }
    return v;
  }
};

// [from, to) of console memory zeroed in place: for bytes the last input wrote, whose pages are
// there already.
inline void zero_console(uint32_t from, uint32_t to) {
  if (to > from) std::memset(emu::g_console_base + from, 0, to - from);
}

// [from, to) of console memory, whole pages (from page-aligned), given back zero: for a range of
// which an input touches little, where zeroing every byte would cost more than faulting the few
// pages in again.
inline void release_console(uint32_t from, uint32_t to) {
  if (to <= from) return;
  if (madvise(emu::g_console_base + from, to - from, MADV_DONTNEED) != 0) zero_console(from, to);
}

}  // namespace fuzz
