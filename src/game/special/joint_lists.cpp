#include "game/special/joint_lists.h"

#include <cstring>

#include "emu/memory/console_memory.h"

void joint_lists_place(uint32_t (&table)[8], uint8_t* at, const JointByteList (&lists)[7]) {
  for (size_t i = 0; i < 7; ++i) {
    std::memcpy(at, lists[i].bytes, lists[i].size);
    table[i == 0 ? 0 : i + 1] = emu::to_addr(at);
    at += lists[i].size;
  }
  table[1] = table[0];
}
