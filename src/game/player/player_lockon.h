#pragma once
// Lock-on: the lock record in the player, the button, the per-frame upkeep with the search, and
// the facing toward the locked point. pl_lockon_set, pl_lockon_clear and pl_lockon_target_valid
// are in player_services.h.
#include <cstdint>

#include "game/object/game_object.h"

// Bits of the lock flag word.
inline constexpr uint32_t kLockOn = 0x1;
inline constexpr uint32_t kLockSearch = 0x2;
inline constexpr uint32_t kLockFace = 0x4;
inline constexpr uint32_t kLockHeld = 0x8;
inline constexpr uint32_t kLockAround = 0x20;  // around the facing, no line test
inline constexpr uint32_t kLockSwitch = 0x40;  // switch target by the right stick
inline constexpr uint32_t kLockClass2 = 0x200;
inline constexpr uint32_t kLockMakeHeld = 0x10000;
inline constexpr uint32_t kLockNearestStrict = 0x20000;
inline constexpr uint32_t kLockKeepOnRelease = 0x40000;
inline constexpr uint32_t kLockAvoidPrevious = 0x80000;
inline constexpr uint32_t kLockNeverSearch = 0x100000;

// The search's five ways to score a candidate.
enum LockMode : int32_t {
  kLockModeDirection,
  kLockModeNearest,
  kLockModeFront,
  kLockModeFacing,
  kLockModeAround
};

// 0 and nothing while the action holds the lock; else as pl_lockon_clear, 1.
int32_t pl_lockon_release(GameObject* player);
// Drops the lock and asks for a search, unless the action holds the lock.
void pl_lockon_request(GameObject* player);
// 1 (and the lock held by the action) when the lock is valid.
int32_t pl_lockon_hold(GameObject* player);
// Asks the next facing update to turn toward the target; the last turn step.
int32_t pl_lockon_face(GameObject* player);
void pl_lockon_reset_all(GameObject* player);
// The upkeep of the lock, then the search when one is asked for.
void pl_lockon_update(GameObject* player);
void pl_lockon_search(GameObject* player);
void pl_lockon_face_update(GameObject* player);

// The search's tests and scores, for one candidate.
bool pl_lock_in_range(GameObject* player, GameObject* object, float d, uint32_t attributes);
bool pl_lock_line_clear(GameObject* player, const Vec4& centre);
// The point lock distances are measured from.
const Vec4& pl_lock_ref_point(GameObject* player);

// The enemy flag word (its kind flags) of a class-2 object; 0 for any other object.
uint32_t pl_enemy_flag_word(const GameObject* enemy);
