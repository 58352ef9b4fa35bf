#pragma once
// The player object: one class-0 game object inside the game record, stepped by the game flow
// right before the object classes. Its routines, the queries other subsystems ask of it and the
// entry points they start interactions, grabs and knock-backs with.
#include <cstdint>

#include "game/object/game_object.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_flow.h"

// First player flag word.
inline constexpr uint32_t kPlProtected = 0x1;
inline constexpr uint32_t kPlSpecialMode = 0x80;
inline constexpr uint32_t kPlClearMotionFlags = 0x200;
inline constexpr uint32_t kPlRipplesOn = 0x400;
inline constexpr uint32_t kPlSoundFlag16 = 0x4000;  // special mode on, or character type 4
inline constexpr uint32_t kPlFirstFramePending = 0x80000;
inline constexpr uint32_t kPlRestartPending = 0x100000;
inline constexpr uint32_t kPlFormReleased = 0x200000;

// Second player flag word.
inline constexpr uint32_t kPl2FirstActionSeen = 0x20;
inline constexpr uint32_t kPl2HoldCountdown = 0x80;
inline constexpr uint32_t kPl2Flag20000 = 0x20000;
inline constexpr uint32_t kPl2WeaponResync = 0x80000;
inline constexpr uint32_t kPl2NoFloorFlow = 0x100000;

// Frame flags of the player's routine call.
inline constexpr uint32_t kPlFrameFirst = 0x80000000;
inline constexpr uint32_t kPlFrameRestart = 0x40000000;

// Actor flags and the actor flag word as the player reads them.
inline constexpr uint32_t kPlAirborne = 0x1;
inline constexpr uint32_t kPlActorFlagsGuard = 0x4 | 0x8;
inline constexpr uint32_t kPlWordNoFloor = 0x1;  // actor flag word: floor search off
inline constexpr uint32_t kPlWordNoWallPush = 0x2;

inline constexpr float kPlFallAccel = 1.6f;
inline constexpr float kPlRescueDepth = -10000.0f;
inline constexpr float kPlStandHeight = 30.0f;
inline constexpr uint8_t kPlRippleRestart = 16;
inline constexpr uint8_t kPlStateInteract = 13;
inline constexpr uint8_t kPlStateKnockback = 16;

inline ActorObject* pl_actor(GameObject* player) { return static_cast<ActorObject*>(player); }

// pl_object_init, pl_step, pl_kill and pl_special_mode_stop are the game flow's calls
// (player_flow.h).

// The five routines, in routine-byte order.
void pl_routine_init(GameObject* player);
void pl_main(GameObject* player);
void pl_routine_end(GameObject* player);
void pl_routine_free(GameObject* player);
using PlRoutine = void (*)(GameObject* player);
extern const PlRoutine kPlRoutines[5];

// The game-over request of the free routine goes up to the game flow, which installs it.
using PlModeRequest = int32_t (*)(int32_t mode);
void pl_mode_request_install(PlModeRequest request);

// Back into routine 1 in a neutral state; the next frame carries the restart frame flag.
void pl_state_reset(GameObject* player);

// Queries.
bool pl_state_bit0(GameObject* player);
bool pl_can_act(GameObject* player);
bool pl_is_guarding(GameObject* player);
void pl_set_flag_20000(GameObject* player);
void pl_set_busy_flag(GameObject* player, bool flag);
bool pl_action_allows(GameObject* player);
int32_t pl_weapon_recovery_frames(GameObject* player, int32_t action);

// Interactions: begin answers false and leaves the player unchanged while it is busy.
bool pl_interact_begin(GameObject* player, GameObject* object, uint32_t record, bool reset_action);
bool pl_interact_is(GameObject* player, GameObject* object, uint32_t record);
// The object of the interaction the player is in, or null when it is in none.
GameObject* pl_interact_object(GameObject* player);
void pl_interact_end(GameObject* player, int32_t next);
// The interaction steps partners hand over are kept by number: add answers the record to begin
// the interaction with (0 when the table is full); state 13 runs the record's step each frame.
using PlInteractFn = int32_t (*)(GameObject* player);
uint32_t pl_interact_routine_add(PlInteractFn fn);
PlInteractFn pl_interact_routine(uint32_t record);

// Whether a chain grab of the object may start (the grab itself is the weapon part's).
bool pl_grab_allowed(GameObject* player, GameObject* object, bool force);

// Knock-back towards (x, z), facing yaw; negative force selects the second sub-state.
void pl_knockback_start(GameObject* player, float x, float z, int16_t yaw, float force);

void pl_se_request(GameObject* player, uint32_t sound);
void pl_floor_disturb(GameObject* player, float prev_root_height, int16_t prev_yaw);
void pl_area_motion_override(GameObject* player);
void pl_special_mode_step(GameObject* player);
// Restarts the motion controller on bank 0 motion 48 (or the character's own default motion).
void pl_motion_restart(GameObject* player, bool use_default);

// Where the player last stood on a floor; the fall rescue puts it back there.
extern Vec4 g_PlSafePosition;
// The player's own model record, which the character's model load builds in place.
Model* pl_static_model();
