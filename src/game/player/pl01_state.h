#pragma once
// The chain-weapon character (type 1): its one static record, shared by its set-up, chain
// launch, grab state and target searches, and the routines the generic player code calls.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;

struct Pl01State {
  Vec4 sway_point;      // lagging point joint 23 turns toward
  Vec4 sway_vel;        // velocity added to the sway point (the bob)
  Vec4 sway_offset;     // goal of the sway point in joint 10's frame
  Vec4 land_override;   // landing point beside an enemy found by the grapple aim
  Vec4 land_point;      // landing point of the current chain jump
  Vec4 enemy_point;     // centre of the enemy volume found by the enemy-point search
  emu::cptr<GameObject> grapple_candidate;
  float rope_len;
  float gravity;  // vertical acceleration per frame of chain jumps
  float swing_weight;  // blend weight 0..1 of the swing's layer
  uint16_t jump_yaw;
  uint8_t swing_side;  // 0 the point ahead (forward layer), 1 behind
  uint8_t sway_mode;  // 0: put the sway point on its goal at the next step; 1: follow
  uint8_t bob_timer;
  uint8_t bob_limit;
  uint8_t bob_phase;
  uint8_t bob_level;
  uint8_t bob_peak;
  uint8_t mark_bits;
  uint8_t mark_values[8];
};

// The record; carved in console memory on first use and again after the static region is emptied.
Pl01State* pl01_state();

// Set-up when the character is chosen, and the equipment when the weapon changes; weapons other
// than 16, 17, 18, 21, 23 and 27 create nothing.
void pl01_init(GameObject* player);
void pl01_equip_setup(GameObject* player, int32_t weapon_kind, int32_t sub);
// The sway reset.
void pl01_form_release(GameObject* player);
// Type 1's part of the action reset: the blade sheathed, the trail switched.
void pl01_chain_reset(GameObject* player);
void pl01_trail_on(GameObject* player);
// The sway joint (23) lagging behind joint 10 with its bob; once a frame.
void pl01_sway_joint_step(GameObject* player);
// The spring profile of chain links 1-9 and the tip, blended over the frames.
void pl01_chain_spring_profile(GameObject* character, int32_t frames);
// Releases the chain weapon's hold: the weapon_release hook of type 1.
void pl_weapon_chain_release(GameObject* player);

// The chain launched at the locked grapple point, let go, and a hold ended (land: onto
// land_point).
void pl01_chain_launch(GameObject* player);
void pl01_chain_free(GameObject* player);
void pl01_chain_hold_end(GameObject* player, int32_t land);
// Throws the player off its hold; the state word becomes 0 for every character type.
void pl_release_chain_hold(GameObject* object);
// 1 with the enemy point found by the enemy-point search, else 0 (out untouched).
int32_t pl01_special_point(GameObject* object, Vec4* out);
// Sets (on) or clears the mark bit and stores the value beside it.
void pl01_mark_set(uint8_t value, uint32_t bit, int32_t on);
// The current action's chain pose from this frame's motion events; weapon 17's by itself.
void pl01_chain_pose(GameObject* player);
void pl_chain_pose_by_action(GameObject* player);

// The character's variant, through the character switch's link; 0 without one.
uint8_t pl01_variant_of(const GameObject* object, int32_t character);
