/*
 * Packs a kind's joint lists into its own memory and points the object's effect fields at the
 * tables built from them.
 */
#include "game/special/joint_block.h"

#include <cstring>

#include "game/object/game_object.h"

void joint_lists_place(uint32_t (&lists)[8], uint8_t* bytes, const JointList (&from)[8]) {
  for (size_t i = 0; i < 8; ++i) {
    // Only neighbouring entries are compared; a list repeated further on is copied again, and
    // bytes must have room for it.
    if (i > 0 && from[i].bytes == from[i - 1].bytes) {
      lists[i] = lists[i - 1];
      continue;
    }
    std::memcpy(bytes, from[i].bytes, from[i].size);
    lists[i] = emu::to_addr(bytes);
    bytes += from[i].size;
  }
}

void joint_block_set(GameObject* o, const uint8_t (&counts)[4], uint32_t* points, uint32_t* lists,
                     void* offsets) {
  for (size_t i = 0; i < 4; ++i) o->effect_params[i] = counts[i];
  o->effect_data[0] = reinterpret_cast<uint8_t*>(points);
  o->effect_data[1] = reinterpret_cast<uint8_t*>(lists);
  o->effect_data[2] = static_cast<uint8_t*>(offsets);
}
