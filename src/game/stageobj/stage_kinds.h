#pragma once
// The stage-object kinds with routines of their own that the kind tables name, the hit shell
// that every kind without routines falls back to, and the small helpers the kinds share.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/object/stage_kind_sets.h"

struct GameObject;
struct Fx05Follower;

// The placement key that names no game flag.
inline constexpr uint32_t kNoFlag = 640;

// Sets flag n of the game-flag array (bit 0x80000000 >> (n mod 32) of word n / 32). n 640 names
// no flag; the array has 4096 flags, so a larger n changes nothing either.
void sobj_flag_bit_set(uint32_t* flag_array, uint32_t n);

// The area events' frame clock that kinds time their moves by: the event player's frame count.
uint32_t stage_obj_event_clock();
// The event player skips the running event (its script status 3): kinds jump to their end.
bool stage_obj_event_skipping();

// Routine 1, flags 0x2 and 0x4, and the model's view test centred on its root matrix's
// translation.
void sobj_standard_init(GameObject* object);
// A kind dispatcher's step: init in routine 0, main (none: nothing) in routine 1.
void sobj_kind_run(GameObject* object, void (*init)(GameObject*), void (*main)(GameObject*));
// Clears the four kind bytes and ends the object (routine 2).
void sobj_end(GameObject* object);
// Sets or clears a model flag; nothing without a model.
void sobj_model_flag(GameObject* object, uint32_t flag, bool on);
// Binds the object's controller, when it has one, to its model; a layered controller takes its
// first layer on track 0 and none on the others.
void sobj_bind_motion(GameObject* object);

// The kind of the enemy code's carriers whose first call is empty: the object stays in
// routine 0 and does nothing.
void stage_obj_inert_first(GameObject* object);

// The hit shell: a short-lived shell that grows and fades on the joint of a struck object.
struct HitShellWork {
  emu::cptr<GameObject> owner;
  uint8_t joint;
  uint8_t element;  // 0-9: the roll angle and scale row
  uint8_t shown_part;
  uint8_t style;  // 0 or 1: the scale table when shown_part is not 0
  int16_t angle_offset;
  uint8_t hold;
  uint8_t fade;  // blend factor, 128 opaque
  float scale[3];
  // The owner's class and kind at creation: a freed owner's slot reused by another object
  // must not be followed.
  uint8_t owner_class;
  uint8_t owner_kind;
  uint8_t spare[2];
};
static_assert(sizeof(HitShellWork) <= kHitShellWorkBytes);

void sobj_hit_shell_run(GameObject* object);
void sobj_hit_shell_init(GameObject* object);
void sobj_hit_shell_main(GameObject* object);
// Makes the class-5 kind-0 shell for the struck object of a family-5 hit; false when none can
// be made.
bool sobj_hit_shell_follow(Fx05Follower* record);

// Static props and blockers.
void sobj5_27_run(GameObject* object);
void sobj5_35_run(GameObject* object);
void sobj5_3a_run(GameObject* object);
void sobj5_62_run(GameObject* object);
void sobj5_71_run(GameObject* object);
// Morph props: sequence 0 of their own data, turned and scaled by their placement keys.
void sobj5_59_run(GameObject* object);
void sobj5_5a_run(GameObject* object);
// Emblem pieces (0x5b-0x5d) and the gates (0x5e, 0x66) their event flags move.
void sobj5_5b_run(GameObject* object);
void sobj5_5e_run(GameObject* object);
// Small event props.
void sobj5_ba_run(GameObject* object);
void sobj5_c3_run(GameObject* object);
void sobj5_cc_run(GameObject* object);
void sobj5_b9_run(GameObject* object);
// Gate leaf, set-piece piece, falling debris and inert sphere prop.
void sobj5_db_run(GameObject* object);
void sobj5_de_run(GameObject* object);
void sobj5_e3_run(GameObject* object);
void sobj5_e9_run(GameObject* object);
// The piece the kind-0x72 set piece hangs on itself; null when none is made.
GameObject* sobj5_de_create_for(GameObject* set_piece);

// The moving props' own work (kinds 0xb9 and 0xe3): speeds, fall, a frame count and the
// hit guard.
struct SobjFlightWork {
  float velocity[3];
  float gravity;
  uint16_t timer;
  uint8_t guard;
  uint8_t spare;
};
static_assert(sizeof(SobjFlightWork) == kFlightWorkBytes);
