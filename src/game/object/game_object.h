#pragma once
// The game-object record: the fields that the asset code reads and fills. The object module adds
// the rest when it is built. Game objects live in console memory.
#include <cstdint>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_sequence.h"
#include "emu/memory/console_memory.h"

// The motion controller pointers (primary, current, secondary; null when the object has none)
// come first, so the controller's creation can fill them.
struct GameObject : MotionObjectLinks {
  uint8_t class_id;  // the keys of the object's asset set; class 0 is the player
  uint8_t kind;
  uint8_t sub;
  Vec4 position;  // the root vector of the motion step
  Vec4 prev_position;
  emu::cptr<Model> model;
  emu::cptr<SequencePlayer> sequence;
  uint32_t model_chunk;  // console addresses, filled by asset_bind_object
  uint32_t data_slot[4];
  uint32_t extra_slot;
  uint16_t flags;   // 0x200 freezes the point chains and the cloth
  uint32_t status;  // per-frame status word, cleared before each run of the class routine
};
