#pragma once
// The player's weapon part: the attached part (class 4) of the current weapon kind, key 0, in one
// of the player's child slots. For character type 1 some weapons are chain weapons whose part
// keeps its joint chains back to back in its extra work. These are the player-side entry points
// that find the part and drive it: its kind signals and re-placement, the chain operations the
// character code and the area scripts call, the chain throws at the lock-on target, the grab
// start with its line test and the weapon's motion events.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct JointChain;

// ---- The part and its chains.
// Chain record i of the current weapon part; null unless the player is character type 1 and the
// part has extra work holding that many records.
JointChain* pl_weapon_chain_get(GameObject* player, int32_t i);
// Distance from the chain's first joint link to the point.
float pl_chain_root_distance(const JointChain* chain, const Vec4& point);
// -1 without the chain-weapon flag, else the chain-mode flag as 0 or 1.
int32_t pl_weapon_mode(GameObject* player);

// ---- Chain operations on chain 0 (character type 1; nothing otherwise). points: console memory,
// at most 8.
void pl_weapon_chain_reset(GameObject* player);
void pl_weapon_chain_attach(GameObject* player, Vec4* points, uint8_t count);
void pl_weapon_chain_hook(GameObject* player, GameObject* target, Mat4* target_matrix, Vec4* points,
                          uint8_t count);
// 1 when there was a chain to slacken, else 0.
int32_t pl_weapon_chain_retract(GameObject* player);
// Slackens the chain and lets go of what it held: the wrap, the grab and the lock-on.
void pl_weapon_chain_detach(GameObject* player);
// Steps chain i this frame: 1, or 0 without it.
int32_t pl_weapon_chain_flag(GameObject* player, int32_t i);
// Chain 0's first path link, 0 without the chain.
int32_t pl_weapon_chain_state(GameObject* player);

// ---- The part's kind steps.
// Starts the character's weapon action for the current weapon type.
void pl_weapon_action(GameObject* player);
// A weapon part's follow step by its kind (16 and 27, 17, 18, 21; nothing for other kinds).
void pl_weapon_part_follow(GameObject* part);
// Runs the current weapon part's kind step for a change of the player's state (an event actor,
// a warp).
void pl_weapon_part_signal(GameObject* player);
// Asks for the weapon part to be placed again at the next player step (character type 1).
void pl_weapon_resync_request(GameObject* player);
// Re-places the weapon part on the player's model and runs its per-frame hook.
void pl_weapon_resync(GameObject* player);

// ---- Throws of chain 0 at the lock-on target: 1 when thrown, else 0.
int32_t pl_weapon_chain_shoot(GameObject* player, uint32_t frames);
int32_t pl_weapon_chain_pull(GameObject* player);
int32_t pl_weapon_chain_grab(GameObject* player, uint32_t frames);

// ---- Grabs.
// Grab kinds.
inline constexpr uint8_t kGrabHookPoint = 0;  // a class-5 kind-0x1e hook point
inline constexpr uint8_t kGrabLever = 4;
// Starts a chain grab of the object: 1 when started, else 0. joint: the object's joint matrix the
// path points are given in (may be null); points: console memory.
int32_t pl_grab_start(GameObject* player, GameObject* object, uint8_t kind, uint8_t sub_kind,
                      Mat4* joint, Vec4* points, uint8_t count, uint8_t start);
// Whether the chain may reach the object: always for objects other than enemies; for enemies
// nothing of the background or of the stage objects' footprints may lie between the player and
// the joint.
bool pl_weapon_chain_line_clear(GameObject* player, JointChain* chain, GameObject* object,
                                const Mat4* joint);

// ---- Motion events: 12 bytes each, the list ended by command 0.
struct WeaponMotionEvent {
  uint16_t command;  // 1-4
  int16_t frame;     // the motion frame it fires on
  float value;
  uint16_t frames;  // of the blend
  uint16_t reserved;
};
static_assert(sizeof(WeaponMotionEvent) == 12);
// Runs the list's entries of the frame for the current weapon kind.
void pl_weapon_motion_events(GameObject* player, const WeaponMotionEvent* list, int32_t frame);
