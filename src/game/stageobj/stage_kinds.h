#pragma once
// The stage-object kinds with routines of their own that the kind tables name, the hit shell
// that every kind without routines falls back to, and the small helpers the kinds share.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/object/stage_kind_sets.h"
#include "sdk/vu0_types.h"

struct CollisionBody;
struct GameObject;
struct Model;
struct Fx05Follower;
struct EffectInstance;

// The placement key that names no game flag.
inline constexpr uint32_t kNoFlag = 640;

// Sets flag n of the game-flag array (bit 0x80000000 >> (n mod 32) of word n / 32). n 640 names
// no flag; the array has 4096 flags, so a larger n changes nothing either.
void sobj_flag_bit_set(uint32_t* flag_array, uint32_t n);

// The area events' frame clock that kinds time their moves by: the event player's frame count.
uint32_t stage_obj_event_clock();
// The event player skips the running event (its script status 3): kinds jump to their end.
bool stage_obj_event_skipping();

// A constant record the trigger list reads by console address (regions, choice rows): its
// console copy, made again whenever console memory was emptied; null when there is no room.
template <typename T>
class SobjConsoleCopy {
 public:
  explicit constexpr SobjConsoleCopy(const T& value) : value_(value) {}
  T* get() {
    if (copy_ == nullptr || generation_ != emu::console_static_generation()) {
      generation_ = emu::console_static_generation();
      copy_ = emu::console_static<T>(1);
      if (copy_ != nullptr) *copy_ = value_;
    }
    return copy_;
  }

 private:
  T value_;
  T* copy_ = nullptr;
  uint32_t generation_ = ~0u;
};

// Routine 1, flags 0x2 and 0x4, and the model's view test centred on its root matrix's
// translation.
void sobj_standard_init(GameObject* object);
// A kind dispatcher's step: init in routine 0, main (none: nothing) in routine 1.
void sobj_kind_run(GameObject* object, void (*init)(GameObject*), void (*main)(GameObject*));
// Clears the four kind bytes and ends the object (routine 2).
void sobj_end(GameObject* object);
// Sets or clears a model flag; nothing without a model.
void sobj_model_flag(GameObject* object, uint32_t flag, bool on);
// The background body a standing object keeps in its extra work at `offset` (its descriptor row
// sizes the work): a wall sphere of `radius` from `top` to `bottom` about its position, the floor
// probe from `probe_top` to `probe_bottom`, against the polygon classes of `mask`. Null, and no
// body, when the row gives the work no room for it.
struct SobjBodyShape {
  float radius, top, bottom;
  float probe_top, probe_bottom;
  uint32_t mask;
};
CollisionBody* sobj_body_setup(GameObject* object, const SobjBodyShape& shape, uint32_t offset = 0);
// The joint's mode in the model's joint-type table (8: posed by the object from its own angles
// and translation; 0: its local matrix under its parent); nothing for a model without the table.
inline constexpr uint8_t kJointModePosed = 8, kJointModeLocal = 0;
void sobj_joint_mode(Model* model, uint32_t joint, uint8_t mode);
// Binds the object's controller, when it has one, to its model; a layered controller takes its
// first layer on track 0 and none on the others.
void sobj_bind_motion(GameObject* object);

// The owner a kind's own effect follows: null once it is gone, taken away (flag 0x8) or hidden
// (0x10).
GameObject* sobj_effect_owner(const EffectInstance* effect);
// Lets go of the owner and ends the instance after this update.
void sobj_effect_end(EffectInstance* effect);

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

// Class-5 kind 0x44, the broken-off part of an enemy: its init and main sit in the enemy code,
// which the start-up installs; the kind table's row runs them through the dispatcher.
struct Sobj44Routines {
  void (*init)(GameObject* object) = nullptr;
  void (*main)(GameObject* object) = nullptr;
};
void sobj5_44_install(const Sobj44Routines& routines);
void sobj5_44_run(GameObject* object);

// The item pick-up props of class 6 (kinds 0x6a-0x87 and 0xb9).
void sobj6_6a_run(GameObject* object);

// The item pickup (class-5 kind 0xa3), by its variant byte: 0 carried by the companion, 1 free
// (falling or lying), 2 handed back by the companion, 3 riding its owner's joint, 4 placed. Its
// own work; its owner is the actor's target.
struct PickupWork {
  float floor_y;      // the floor under it at the last fall step (the put-down's target height)
  uint8_t settled;    // no longer drifts sideways
  uint8_t joint;      // variant 3: the owner's joint
  uint8_t permanent;  // never fades
  uint8_t no_drift;   // a free pickup falls straight down
  Vec4 offset;        // variant 3: from the owner's joint, in the joint's frame
  Vec4 velocity;
  float gravity;
  uint16_t item;
  uint8_t count;
  uint8_t character;  // who receives it (4 counts as 0)
  uint16_t flag;      // variant 1: the game flag set when taken (0 none); variant 0: its gift row
  uint16_t timer0;    // frames lived
  int16_t timer1;     // fade level, 128 opaque
};
static_assert(sizeof(PickupWork) <= kPickupWorkBytes);

void sobj5_a3_run(GameObject* object);
// The item fields of a pickup made directly (variant 4): item, count and receiver; no flag.
void sobj5_a3_set_items(GameObject* pickup, uint16_t item, uint8_t count, uint8_t character);
// True when the point (x, z) lies on the inner side of every edge of the four corners in order.
bool point_in_quad_xz(const Vec4 (&quad)[4], const Vec4& point);

// The struck switches (class-5 kind 0xe8, numbers 0-4).
void sobj5_e8_run(GameObject* object);

// The save point (kind 0x56) and the item glow (kind 0x58), each bound to its map trigger.
void sobj5_56_run(GameObject* object);
void sobj5_58_run(GameObject* object);
// The warp portals of stage D (kind 0xe6): the spawner (variant 0) and its portals (variant 1).
void sobj5_e6_run(GameObject* object);

// The breakables: the props that shatter on a hit and their static remains (kinds 0x36, 0x53,
// 0x54, 0x6a, 0x6c, 0x6d, 0x74), the small containers (0x16, 0x17) and the large one (0x18).
void sobj5_shatter_prop_run(GameObject* object);
void sobj5_16_run(GameObject* object);
void sobj5_18_run(GameObject* object);
// The large breakable block (0x26) and the breakable jar (0x32).
void sobj5_26_run(GameObject* object);
void sobj5_32_run(GameObject* object);
// The shattering crates (0xdc, 0xea), which may hang until they drop into place, and the
// sparkling breakable (0xee).
void sobj5_dc_run(GameObject* object);
void sobj5_ee_run(GameObject* object);
