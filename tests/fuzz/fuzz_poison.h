#pragma once
// Bands of console memory that AddressSanitizer traps on, so a read past the bytes a target
// hands to a reader is caught where it happens (nothing without the sanitizer).
#include <sanitizer/asan_interface.h>

#include <cstdint>

#include "emu/memory/console_memory.h"

#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace fuzz {

inline void poison(uint32_t at, uint32_t size, bool on) {
  if (on)
    ASAN_POISON_MEMORY_REGION(emu::to_ptr<uint8_t>(at), size);
  else
    ASAN_UNPOISON_MEMORY_REGION(emu::to_ptr<uint8_t>(at), size);
}

}  // namespace fuzz
