/*
 * Packs seven lists back to back and hands out eight addresses, the first list serving entries 0
 * and 1.
 */
#include "game/special/joint_lists.h"

#include <cstring>

#include "emu/memory/console_memory.h"

void joint_lists_place(uint8_t* bytes, const JointListSet& set, uint32_t out[8]) {
  uint8_t* at = bytes;
  for (size_t i = 0; i < 7; ++i) {
    std::memcpy(at, set.list[i], set.size[i]);
    // Entry 1 is skipped here, so list 1 lands in out[2] and list 6 in out[7].
    out[i == 0 ? 0 : i + 1] = emu::to_addr(at);
    at += set.size[i];
  }
  out[1] = out[0];
}
