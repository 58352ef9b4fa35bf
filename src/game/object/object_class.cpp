/*
 * Keeps operations and freeze bits for classes 0-7 and answers a larger class with null operations
 * and zero bits.
 */
#include "game/object/object_class.h"

namespace {
constexpr ObjectFreezeBits kFreeze[8] = {
    {0x8000000, 0x800}, {0x400000, 0x40}, {0x4000000, 0x400}, {0x800000, 0x80},
    {0x100000, 0x10},   {0x200000, 0x20}, {0x200000, 0x20},   {0x40000, 0x4},
};
ObjectClassOps g_ops[8];
const ObjectClassOps kNone{};
}  // namespace

ObjectFreezeBits obj_freeze_bits(uint8_t cls) {
  return cls < 8 ? kFreeze[cls] : ObjectFreezeBits{};
}

void obj_class_ops_install(uint8_t cls, const ObjectClassOps& ops) {
  // Class 0 is ignored, so its entry keeps null operations.
  if (cls >= 1 && cls < 8) g_ops[cls] = ops;
}

const ObjectClassOps& obj_class_ops(uint8_t cls) { return cls < 8 ? g_ops[cls] : kNone; }
