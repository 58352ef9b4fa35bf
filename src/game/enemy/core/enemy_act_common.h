#pragma once
// What every action step shares: starting, advancing and reading the running motion, steering
// toward the target, the reaction's first frame, the death path and the dissolve of a body hit
// by an attribute class that ends it at once, and the two collision shapes of sphere 0.
#include <cstdint>

#include "game/enemy/core/enemy_object.h"

struct MotionController;

namespace act {

// Mode flags of a motion start: root motion applied, root motion with flag 0x10 (its meaning is
// the controller's, passed on untouched), no root motion.
inline constexpr uint32_t kModeRoot = 0x40;
inline constexpr uint32_t kModeRootKeep = 0x50;
inline constexpr uint32_t kModeNoRoot = 0;

// Motion key bits: steering wanted, the down/up transition.
inline constexpr uint32_t kKeySteer = 0x20000000;
inline constexpr uint32_t kKeyDownUp = 0x80000;

// hit_state bits the steps set.
inline constexpr uint32_t kHsOffGround = 0x3;
inline constexpr uint32_t kHsAttack = 0x4;
inline constexpr uint32_t kHsReaction = 0x8;
inline constexpr uint32_t kHsHeld = 0x20;
inline constexpr uint32_t kHsDown = 0x40;
inline constexpr uint32_t kHsFinished = 0x200;
inline constexpr uint32_t kHsPinStruck = 0x800;
inline constexpr uint32_t kHsPins = 0xc00;
inline constexpr uint32_t kHsStagger = 0x1000;

inline constexpr uint32_t kCollNoFloor = 0x1;
inline constexpr uint32_t kBodyNoPush = 0x1;
inline constexpr uint32_t kBodyHidden = 0x44;

inline constexpr uint8_t kTargetLying = 1, kTargetOffFeet = 2, kTargetStanding = 3;
inline constexpr uint8_t kNeverHit = 255;
inline constexpr int32_t kFacingWindow = 1024;
inline constexpr int32_t kHalfTurn = 2048;

// The shapes' default glide frames.
inline constexpr int32_t kStandFrames = 30, kLieFrames = 6;

inline constexpr uint8_t kStateReaction = 3;

MotionController* controller(GameObject* enemy);
// Motion word bank << 8 | motion (bank 0-3) with blend, start frame and mode; false when the
// enemy has no controller or the controller refused.
bool motion_start(GameObject* enemy, uint32_t word, uint32_t blend, uint32_t frame,
                  uint32_t mode);
// This frame's advance; true once the running motion has ended (and without a controller, so a
// step never waits for a motion that cannot play).
bool motion_advance(GameObject* enemy);
int32_t motion_frame(GameObject* enemy);
int32_t motion_length(GameObject* enemy);
uint32_t motion_keys(GameObject* enemy);

// While the running motion asks for steering: turns toward the target's angle + offset by at
// most step, stores the turn's result in *turn and answers true.
bool steer(GameObject* enemy, int32_t step, int32_t offset, int32_t* turn);

// The hit's mode: no root motion for a hit with flag 0x40, else root motion.
uint32_t hit_mode(GameObject* enemy);
// The angle from the enemy to the attacker's position.
int32_t angle_to_attacker(GameObject* enemy);
// True when the attacker lies within 1024 of the facing.
bool attacker_ahead(GameObject* enemy);
// Faces the angle at once (the model's root turns with the yaw).
void face(GameObject* enemy, int32_t angle);

// A reaction's first frame: hit_state |= 8, hit_stop = hit_stun, busy 1.
void reaction_begin(EnemyObject* e);
// The record's push: distance (negative pushes away from the attacker) over frames.
void push(GameObject* enemy, int32_t distance, uint8_t frames);
// busy 0 and hit_state 0; answers 1 (done).
int32_t finish(EnemyObject* e);
// enemy_death_start, routine 2 and the state word cleared; answers 1.
int32_t death_path(GameObject* enemy);
// A body (hp below 0) struck by attribute class 4 or 5: its death starts and it dissolves
// at once (fade_count 0, fade_step 2). True when it did.
bool dissolve_at_once(GameObject* enemy);
// One frame of that dissolve while the motion plays: the death path once the motion ends or
// disposal reports done; 1 then, else 0.
int32_t dissolve_step(GameObject* enemy);

// The enemy's stage-effect level (0 without a record).
float fx_level(GameObject* enemy);

// The shapes of sphere 0.
void shape_standing(GameObject* enemy, int32_t frames = kStandFrames);
void shape_lying(GameObject* enemy, int32_t frames = kLieFrames);

// The end of a reaction: the death path while hp is below 0, else busy 0 and hit_state 0;
// answers 1.
int32_t reaction_end(GameObject* enemy);
// A body's step ends: routine 2 and the state word cleared (its death has started); answers 1.
int32_t body_end(GameObject* enemy);
// The knock-downs' lying time: (random & 31) + the record's frames.
int16_t lying_time(uint16_t frames);
// One frame of a turn spread over turn_count frames toward turn_angle.
void ease_turn(EnemyObject* e);

}  // namespace act
