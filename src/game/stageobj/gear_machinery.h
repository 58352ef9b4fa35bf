#pragma once
// Class-5 event machinery: the gear machine and its lamp, the turning handle, the keyframed
// mechanism of nine pieces, the debris thrown off an object, the floating planks and the
// drifting floats.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/object/stage_kind_sets.h"
#include "game/stageobj/shatter.h"

struct GameObject;

// The gear machine's wheel spins (joints 1-3) and its lamp's colour value.
struct GearWork {
  float spin[3];
};
static_assert(sizeof(GearWork) == kGearWorkBytes);
struct GearLampWork {
  float colour;
};
static_assert(sizeof(GearLampWork) == kGearLampWorkBytes);

// One joint of the mechanism: its current key and frame count, its rest position and its
// angles as they grow by fractions of the keys' deltas.
struct KeyedJoint {
  uint16_t key;
  uint16_t frame;
  float rest[3];
  float angle[3];
};
static_assert(sizeof(KeyedJoint) * 9 == kKeyedWorkBytes);

// A key of the mechanism's tables: frames (bit 15 stop, bit 14 jump), angle deltas, position
// deltas. A jump key's following key holds, in its first angle word, the signed number of keys
// to go on by from that key.
struct MechanismKey {
  uint16_t frames;
  int16_t angle[3];
  uint8_t reserved[8];
  float move[3];
  float one;
};
static_assert(sizeof(MechanismKey) == 32);
inline constexpr uint16_t kKeyStop = 0x8000, kKeyJump = 0x4000;
// The key table of joint j (1-9) and its length.
const MechanismKey* sobj5_4b_keys(uint32_t joint, uint32_t* count);

void sobj5_49_run(GameObject* object);
void sobj5_57_run(GameObject* object);
GameObject* sobj5_57_create_for(GameObject* owner);
void sobj5_4a_run(GameObject* object);
void sobj5_4b_run(GameObject* object);

// The planks' five bobbing joints (base height, phase) and every joint's tumble.
struct PlankBob {
  float base_y;
  uint8_t phase;
  uint8_t spare[3];
};
struct PlankTumble {
  float speed;
  float delay;
};
struct PlankWork {
  PlankBob bob[5];
  PlankTumble tumble[kPlankJoints];
};
static_assert(sizeof(PlankWork) == kPlankWorkBytes);
void sobj5_4d_run(GameObject* object);
// The debris thrown off a source object: whoever makes it names the source here before its
// first step.
struct DebrisWork {
  emu::cptr<GameObject> source;
  int16_t timer0;  // the fade's alpha
  uint8_t spare[10];
  ShatterPiece pieces[kDebrisPieces];
};
static_assert(sizeof(DebrisWork) == kDebrisWorkBytes);
void sobj5_47_run(GameObject* object);
// The drifting floats (joints 1-8).
void sobj5_4e_run(GameObject* object);
