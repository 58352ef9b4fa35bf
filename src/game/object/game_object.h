#pragma once
// The game-object record: the fields that the asset code reads and fills. The object module adds
// the rest when it is built. Game objects live in console memory.
#include <cstdint>

#include "class/c_motion.h"
#include "emu/memory/console_memory.h"

struct GameObject {
  uint8_t class_id;  // the keys of the object's asset set; class 0 is the player
  uint8_t kind;
  uint8_t sub;
  emu::cptr<MotionController> motion;  // null when the object has none
  uint32_t model_chunk;                // console addresses, filled by asset_bind_object
  uint32_t data_slot[4];
  uint32_t extra_slot;
  uint16_t flags;   // 0x200 freezes the point chains and the cloth
  uint32_t status;  // per-frame status word, cleared before each run of the class routine
  uint32_t model;   // console address of the object's Model, 0 when none
};
