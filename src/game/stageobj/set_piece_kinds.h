#pragma once
// The event set pieces of the stage-4, 6, 8 and A areas: plates, gates, blocks, rubble, wheels,
// doors, hatches and pillars that move when their area's event sets its flags, and start in
// their end pose once the event's seen flag is set.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/object/stage_kind_sets.h"
#include "sdk/vu0_types.h"

struct GameObject;

// A set piece's own counters, its fall and the object it carries.
struct SetPieceWork {
  int16_t timer0;
  int16_t timer1;
  float vy;
  float accel;
  float hinge;  // the tipping pillar's hinge angle, integrated from vy
  emu::cptr<GameObject> carried;
  float carried_height;  // above the pillar
  uint8_t carried_class;
  uint8_t carried_kind;
  uint8_t bounces;
  uint8_t hatches;  // bit i: hatch i has started to open
  uint32_t spare;
};
static_assert(sizeof(SetPieceWork) == kSetPieceWorkBytes);

// A class-5 kind-0x85 part hung on its owner (parent); null when none is made.
GameObject* sobj5_85_create_for(GameObject* owner);

void sobj5_85_run(GameObject* object);
void sobj5_86_run(GameObject* object);
void sobj5_87_run(GameObject* object);
void sobj5_97_run(GameObject* object);
void sobj5_a0_run(GameObject* object);
void sobj5_a1_run(GameObject* object);
void sobj5_a5_run(GameObject* object);
void sobj5_a6_run(GameObject* object);
void sobj5_a7_run(GameObject* object);
void sobj5_a9_run(GameObject* object);
void sobj5_aa_run(GameObject* object);

// The figure shown to a waiting player (areas 0x306 and 0x501).
void sobj5_f3_init(GameObject* object);
void sobj5_f3_main(GameObject* object);
void sobj5_f3_run(GameObject* object);

// The shared set-up: routine 1, object flags 0x6 (only 0x4 when not drawn), the view test on
// the model's root, the light colours reset and the model lit.
void set_piece_init(GameObject* object, bool drawn = true);
// The object is still the one of that class and kind (a freed object's slot may hold another).
bool set_piece_same(const GameObject* object, uint8_t cls, uint8_t kind);
// The rest offset of model joint j turned by the object's angles, plus its position.
Vec4 set_piece_turned_rest(GameObject* object, uint32_t j);
