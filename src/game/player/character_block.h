#pragma once
// The character block of the player-side characters (the player and the class-1 companions): it
// lies behind the actor layout of their game object, so it lives in console memory with the
// object and links through console addresses. Fields are in the order they lie; the character
// code owns the bytes not named here.
#include <cstddef>
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/player/pl_hit_record.h"
#include "game/player/player_action_record.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct CollisionBody;
struct HitVolume;

inline constexpr uint32_t kCharacterSharedBlockBytes = 112;
inline constexpr float kNoFloorHeight = 10000.0f;
// `char_state` bits and the held button they go with: the readiness the map triggers read.
inline constexpr uint8_t kCharExamine = 0x1;  // the act button went down this frame while free
inline constexpr uint8_t kCharMayAct = 0x2;   // free to start an action
inline constexpr uint32_t kPadActButton = 0x1000;

// One analog stick read into camera space (36 bytes): where it points around the player, its
// angle and deflection, and the flick and deflected bytes.
struct StickGoal {
  float point[4];    // goal point, w = 1
  float angle;       // stick angle in radians
  float deflection;  // 0-10
  uint16_t goal_angle;
  uint16_t goal_angle_prev;
  uint16_t raw_angle;
  uint16_t raw_angle_prev;
  uint8_t marker;  // 255 after a clear
  uint8_t spare;
  uint8_t flick;      // 1 only in the frame the deflection first passes 6.5
  uint8_t deflected;  // set with the flick, cleared when the deflection returns to 0
};
static_assert(sizeof(StickGoal) == 36);

struct CharacterBlock {
  // Player state.
  uint32_t player_flags;     // 0x1 protected, 0x80 special mode, 0x200000 form released, ...
  uint32_t player_flags2;    // 0x80 hold the byte countdown, 0x80000 re-place the weapon part, ...
  uint32_t action_flags[2];  // the character type's action state; [1] & 0x80 keeps it on the floor
  uint32_t input_held;
  uint32_t input_pressed;
  uint32_t input_released;
  uint32_t input_analog_changed;
  uint8_t analog[4];  // 0x80 = centred
  float fall_speed;
  float floor_height;  // kNoFloorHeight when no floor was found this frame
  uint8_t pad_port;
  uint8_t frames_since_hit_stop;  // up to 255
  uint8_t ripple_countdown;
  uint8_t shield;  // bit 0x1 shielded
  // Countdowns, each falling by one a frame while non-zero.
  uint8_t countdown;  // the byte countdown: interactions wait for it
  uint8_t countdown2;
  uint8_t countdown_b3;
  uint8_t countdown_b4;
  uint16_t countdown_w1;
  uint16_t countdown_w2;
  uint16_t countdown_w3;
  uint8_t char_state;  // 0x1 examine request, 0x2 may act
  uint8_t first_action_done;
  float blend[5];  // 0.9 at initialisation

  // Hits and the chain weapon.
  uint8_t hit_stop;       // set by the weapon hit code
  uint8_t hit_stop_prev;  // last frame's hit-stop
  uint8_t hit_stop2;      // the second count, read by the part set
  uint8_t attack_row;     // passed to the part's attack window, set by the chain grab
  uint32_t chain_flags;   // 0x200000 suspends the chain's impact damping
  uint32_t wrap_flags;    // 0x8 removes the lap offset of a wrap
  int16_t yaw12;          // 12-bit y angle used to redirect the chain's velocity
  int16_t knockback_yaw;
  uint8_t grab_flags;  // 0x1 grabbing
  uint8_t grab_kind;
  uint8_t grab_sub_kind;
  uint8_t mode;           // 7 with the kind-6 companion present scales costs by 2/3
  uint32_t lockon_flags;  // 0x1 locked, 0x2 search requested, 0x8 held by the action, ...
  // The lock record, cleared as one 16-byte unit: target, the locked volume's centre (inside
  // the volume), the volume, and the distance from the reference point to the centre.
  emu::cptr<GameObject> lockon_target;
  emu::cptr<Vec4> lock_point;
  emu::cptr<HitVolume> lock_volume;
  float lock_dist;
  emu::cptr<GameObject> lockon_previous;  // the target of the last lock dropped or replaced
  emu::cptr<GameObject> interact_object;
  uint32_t interact_record;  // console address of the interaction's action record
  uint32_t companion_flags;  // 0x4: parts of kinds 112 and above stand still

  // Values of the character record and its current weapon.
  uint32_t reserved_word;
  uint32_t defeated;
  uint32_t points_earned;
  uint32_t point_balance;
  int16_t gauge_max;
  int16_t gauge;
  uint32_t weapon_flags;
  uint8_t weapon_kind;
  uint8_t weapon_level;
  uint8_t weapon_type;
  uint8_t weapon_charge_max;
  uint8_t stock;
  uint8_t charge_rank;
  uint8_t equip_slot;        // 255 = none
  uint8_t equip_item_count;  // cache of the inventory count; 0 bars the item actions
  int16_t charge_time;       // may end at -16 for a character of charge rank 0
  uint8_t charge_flags;      // 0x1 charging, 0x2 gained this frame, 0x4 lost this frame
  uint8_t charge_level_at_attack;
  uint8_t attack_strength;
  uint8_t action_kind;  // 7 selects the threshold table
  int16_t special_gauge;
  int16_t special_gauge_max;
  uint8_t deferred_weapon_flag;
  uint8_t deferred_weapon_kind;
  uint8_t deferred_weapon_level;
  uint8_t deferred_rank_flag;
  uint8_t deferred_rank;
  uint8_t deferred_write_flag;
  uint8_t deferred_write_weapon;
  uint8_t deferred_write_character;
  uint32_t play_time_mark;
  uint32_t tally_special;
  uint32_t tally_pickup;
  uint32_t tally_damage;
  uint8_t equip_weapon_byte;  // left by the equipment set-up for the actor's weapon byte
  uint8_t actor_weapon_byte;  // the actor's copy, taken once the set-up is done

  // Character switch and weapon change.
  uint8_t pending_weapon_kind;
  uint16_t weapon_change;  // 0x1 change pending, 0x2 show, 0x4 power parts, 0x8 power waits
  uint8_t pending_level;   // 16 = the weapon's own level
  uint8_t wait_show;
  uint8_t wait_power_parts;
  uint8_t wait_power;
  uint8_t event_character;
  uint8_t event_weapon;
  uint8_t event_look;
  uint8_t colour_set;
  uint32_t palette_data[2];  // console addresses, per colour set

  // The character kept across a switch and the action the character code runs.
  uint8_t remembered_kind;
  uint8_t remembered_form;    // 0xff = none
  uint8_t remembered_weapon;  // 0xff = none
  uint8_t special_counter;
  uint32_t action_chain;
  uint16_t action_timer;
  uint16_t combo_count;  // the current combo's own count, kept across its steps

  // The state machine's fields. The state word itself is the head's four bytes (state,
  // sub_state, parameter, step); routines kept here are indices into their routine tables.
  uint8_t invuln_timer;     // while non-zero a negative hp does not start dying
  uint8_t chain_set;        // availability chain of the current state
  uint8_t req_action;       // action requested by the availability tests
  uint8_t cut_flags;        // 0x1 the running action may not be cut short
  uint32_t hit_state;       // bits 0x4-0x80 are cleared by every action reset
  uint32_t stick_flags;     // 0x1 direction, 0x2-0x10 forward/back/left/right, 0x20 quick turn
  uint16_t choice_delay;    // the free states choose nothing while it counts down
  uint16_t move_timer;      // countdown of the move states
  uint16_t run_turn_latch;  // set to 23 by the run's turn into the locked step
  int16_t face_offset;      // added to the direction of the lock target when facing it
  uint8_t lock_move_dir;    // 1-6
  uint8_t move_kind;        // 0 none, 2 standing, 3 moving
  uint8_t foot_phase;       // 4 or 8: which foot leads in the current motion
  uint8_t foot_phase_prev;
  uint8_t action_step_fn;    // index into the character type's action-step table
  uint8_t guard_frames;      // frames the guard button has been held, up to 255
  uint8_t power;             // the power mode byte
  uint8_t sound_flags;       // 0x1 the power sound 1295 is playing
  uint16_t lock_step_angle;  // the goal angle when the analog locked-on step began
  float move_speed;          // playback factor of the locked-on step blend
  float lock_step_speed[4];  // playback factors of the four locked-on step motions
  uint16_t special_tick;     // the special mode's frame count, 1-2 or 1-4
  uint8_t run_frames;        // frames the run has lasted, up to 255
  uint8_t flick_frames;      // frames since the stick last grew by more than 3
  uint32_t lock_flags2;
  uint32_t collide_flags;  // 0x4 the action's sphere replaces the body's
  // Lock-on.
  emu::cptr<Vec4> ref_point;  // the point lock distances are measured from (null: the position)
  uint16_t face_step;         // turn limit toward the target, never below 32
  uint16_t face_left;         // last turn step toward the target; 0 facing it
  uint8_t prev_target_timer;  // frames lockon_previous is remembered after the lock ends
  uint8_t lock_priority;      // the target's priority when the lock was taken
  uint8_t sound_once;         // cleared when the lock-on button is released
  uint8_t action;             // the current action
  // The camera hold that keeps the stick's direction steady across a camera cut; the reset
  // clears cam_hold_flags to cam_exit_angle.
  uint32_t cam_hold_flags;  // 0x1 a turn has started
  uint8_t cam_hold_mode;    // 0 off, 2 turning
  uint8_t cam_hold_wait;
  uint16_t cam_hold_step;
  int16_t cam_hold_dir;     // +1 or -1
  uint16_t cam_yaw_used;    // the camera yaw the left stick is read against
  uint16_t cam_exit_angle;  // the left stick's raw angle when the last area was left
  uint8_t cam_exit_type;    // the player type then; 255 after a reset
  StickGoal stick_goal;     // left stick
  StickGoal stick_goal_r;   // right stick
  // Bodies 1 and 2 of the player's three collision bodies (body 0 is the actor's).
  emu::cptr<CollisionBody> bodies[2];
  // The collision dimensions: the floor probe's top and bottom, the body's radius and its two
  // heights.
  float coll_dims[5];
  // The collision sphere record: body, body copy, action, aux, aux 2.
  Vec4 coll_spheres[5];
  // The movement states'.
  uint8_t aim_side;             // the aiming stand's half: 0 up, 1 down
  uint8_t move_sign;            // the guided traverse's alternating step
  uint8_t attack_pct;           // attack percentage of the requested special
  uint8_t traverse_added;       // which of its bits the guided traverse set, to take back after
  uint8_t special_weapon_step;  // type 4: the levels of the special's three weapons summed
  uint8_t area_event_flag;      // set and cleared by an area's event controller (area 0x70C)
  PlActionRecord act;           // the current action's own fields

  uint8_t shared[kCharacterSharedBlockBytes];  // the save block's shared block, copied whole
  PlHitFields hit;                             // the guard's and the hit reactions' own fields
  // The bits with which the character shows (and detaches) its family-29 aura effects.
  uint32_t effect_mask;
  // What the objects at hand offer the player this frame: 0x400 a throwable object was grabbed,
  // 0x10000 a lever can be pulled.
  uint32_t interaction_flags;
};
static_assert(sizeof(CharacterBlock::shared) == 112);
static_assert(offsetof(CharacterBlock, lock_dist) - offsetof(CharacterBlock, lockon_target) == 12);
static_assert(sizeof(CharacterBlock) % 4 == 0);
