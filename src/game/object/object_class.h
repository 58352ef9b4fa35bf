#pragma once
// Per-class operations of the object manager: the routine dispatcher, the release hook and the
// freeze bits of the system's pause mask. The classes' own code installs its dispatcher and hook.
#include <cstdint>

struct GameObject;

struct ObjectClassOps {
  void (*dispatch)(GameObject* object);  // switches on the routine byte
  void (*release)(GameObject* object);   // when a pool is destroyed under the object
};

// Bits of state word B: while a class's logic bit is set its routines do not run, while its
// drawing bit is set its models are not drawn.
struct ObjectFreezeBits {
  uint32_t logic;
  uint32_t drawing;
};
ObjectFreezeBits obj_freeze_bits(uint8_t cls);

// Replaces the operations of class 1-7 (classes 5 and 6 each have their own entry).
void obj_class_ops_install(uint8_t cls, const ObjectClassOps& ops);
const ObjectClassOps& obj_class_ops(uint8_t cls);

// State word 0: drawing switched off for the whole game.
inline constexpr uint32_t kState0NoDrawing = 0x20000;
