#pragma once
// Services of the player-side characters: the four character types' routines, the action and
// lock-on state, the weapon hit and chain calls, and the class-1 companion characters.
#include <cstdint>

struct GameObject;

// Character types 0-3 (type 4 runs type 0's code).
void pl00_init(GameObject* player);
void pl01_init(GameObject* player);
void pl02_init(GameObject* player);
void pl03_init(GameObject* player);
void pl00_frame(GameObject* player);
void pl01_frame(GameObject* player);
void pl02_frame(GameObject* player);
void pl03_frame(GameObject* player);
// Creates and attaches the weapon part; leaves the weapon byte in the character block.
void pl00_equip_setup(GameObject* player, int32_t weapon_kind, int32_t level);
void pl01_equip_setup(GameObject* player, int32_t weapon_kind, int32_t level);
void pl02_equip_setup(GameObject* player, int32_t weapon_kind, int32_t level);
void pl03_equip_setup(GameObject* player, int32_t weapon_kind, int32_t level);

// The per-type routines the generic player code calls; a null entry means the type has none.
struct CharacterTypeRoutines {
  int32_t (*damage)(GameObject* player, int32_t amount, uint32_t flags, int32_t extra);
  void (*special_timer)(GameObject* player);
  void (*special_end)(GameObject* player);
  void (*weapon_release)(GameObject* player);
  bool (*grab_test)(GameObject* player, GameObject* object);
  void (*variant2_setup)(GameObject* player);  // character type 0 only
  void (*form_release)(GameObject* player);
  // The state machine's per-type work: the input hook before the hit reaction (type 3), the
  // end-of-frame work, and the type's part of the action reset.
  void (*frame_input)(GameObject* player);
  void (*frame_tail)(GameObject* player);
  void (*action_reset)(GameObject* player);
};
// Rows for character types 0-4; null for any other type.
const CharacterTypeRoutines* pl_type_routines(int32_t type);

// The three procedural idle-motion channels of character type 0.
void pl00_idle_motion_reset(GameObject* object);
void pl00_idle_motion_update(GameObject* object);

// Marks the player's point chains for a fresh start and resets its cloth (mode 1 in full).
void pl_physics_reset(GameObject* player, int32_t mode);

// Held motion ended, chain and hit-state flags cleared, sound 1295 off.
void pl_action_reset(GameObject* player);
// Volume index -1 takes the object's first lockable volume; true when the object was locked
// on, false (nothing changed) for an invalid object, a bad index or no lockable volume.
bool pl_lockon_set(GameObject* player, GameObject* object, int32_t volume);
// Drops the lock (the target becomes the previous one); the old target.
GameObject* pl_lockon_clear(GameObject* player);
// True while locked on a valid target in its main routine through a lockable volume.
bool pl_lockon_target_valid(GameObject* player);

// 1 when the weapon part's current hit counts, else 0 (the rest of the weapon hits: pl_hit.h).
int32_t pl_weapon_hit_apply(GameObject* character, GameObject* part);
// The chain weapon's blends (pl_weapon_chain_blend, pl_chain_blend_ends) are in
// player_actions.h.
// Blends the springs of the character's chain links 1-9 and its tip towards the fixed profile.
void pl_chain_spring_profile(GameObject* character, int32_t frames);
// Starts the character's weapon action with the action code.
void pl_weapon_action_start(GameObject* player, uint8_t action_code);
// Sets signal byte i of the character code to the value.
void pl_signal_byte_set(GameObject* player, uint32_t i, uint8_t value);

// Class-1 companion characters: created from their create record (null when the object could
// not be made), stepped once a frame by the object update.
struct SbCreateParams;
GameObject* sb_create(const SbCreateParams* params);
void sb_routine_dispatch(GameObject* object);
// True while the kind-2 companion exists in state 1 with sub-state 5 or 6.
bool sb02_hold_test();
// True when the kind-6 companion takes the frame for its own pick-up sequence.
bool sb06_trigger_hold();

// The character block's hooks around the character type's frame.
void pl_block_pre_step(GameObject* player);
void pl_block_mid_step(GameObject* player);
// True while the player stands in water.
bool pl_in_water(GameObject* player);
// Character type 0's first action test.
bool pl00_first_action_test(GameObject* player);
void pl_lockon_upkeep(GameObject* player);
// The character type's block test; true blocks acting.
bool pl_block_test(GameObject* player);
// The character's own default motion number (bank 0).
int32_t pl_default_motion(GameObject* player);

// Brings the player back from event-actor state with its area weapon.
void pl_area_weapon_sync(GameObject* player);
