/*
 * Caches one constant's console address per ConsoleCopy; while that copy stands, get ignores its
 * arguments, so an object must serve a single constant.
 */
#include "game/effect2/effect2_descs.h"

#include <cstring>

#include "emu/memory/console_memory.h"

namespace fx2 {

void* ConsoleCopy::get(const void* host, size_t bytes) {
  if (at_ == nullptr || generation_ != emu::console_static_generation()) {
    at_ = emu::console_static_bytes(bytes, 16);
    generation_ = emu::console_static_generation();
    if (at_ != nullptr) std::memcpy(at_, host, bytes);
  }
  return at_;
}

}  // namespace fx2
