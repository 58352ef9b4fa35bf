// The lock record and its upkeep: taking and dropping a lock, the button, the per-frame check
// that the target may still be held, and the facing toward the locked point.
#include "game/player/player_lockon.h"

#include <algorithm>

#include "base/calc.h"
#include "class/c_motion.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"

namespace {

// The test is a plain compare: a word exceeds this value only when one of its top four bits is
// set, so 0x10000000 passes and 0x0fffffff does not.
constexpr uint32_t kLockableVolume = 0x0fffffff;  // an attribute word above it has a lock class
constexpr uint32_t kPadLockOn = 0x200;
constexpr uint32_t kFrameKeepLock = 0x8000000;
constexpr uint32_t kHitStateActing = 0x4;
constexpr uint8_t kKeepPriority = 2;  // a target above it keeps the lock whatever it had
constexpr int32_t kFaceStepMin = 32;
constexpr int32_t kFaceEaseMax = 144;

// Empties the target, point, volume and distance only. The flag word, the previous target and the
// priority are left for the caller to settle.
void clear_record(CharacterBlock* b) {
  b->lockon_target = {};
  b->lock_point = {};
  b->lock_volume = {};
  b->lock_dist = 0.0f;
}

float distance_to(GameObject* player, const Vec4& p) {
  return calc_vec_distance(pl_lock_ref_point(player), p);
}

// The lock's target still takes a lock of the priority it was taken with.
bool priority_holds(const CharacterBlock* b, const GameObject* target) {
  // A lock taken at priority 2 fails once the target's class drops to 1. One taken at 4 still
  // holds at 3, because 3 is above kKeepPriority.
  return target->target_class > kKeepPriority || target->target_class >= b->lock_priority;
}

}  // namespace

const Vec4& pl_lock_ref_point(GameObject* player) {
  const Vec4* p = pl_block_of(player)->ref_point.get();
  return p ? *p : player->position;
}

// The volume's attributes are read afresh on each call, so a lock lapses as soon as its volume
// loses the class bits. The lock point is not tested: it is set and cleared together with the
// volume.
bool pl_lockon_target_valid(GameObject* player) {
  if (player == nullptr) return false;
  const CharacterBlock* b = pl_block_of(player);
  const GameObject* t = b->lockon_target.get();
  const HitVolume* v = b->lock_volume.get();
  return (b->lockon_flags & kLockOn) && t && obj_is_valid(t) && t->routine == kRoutineMain &&
         t->target_class != 0 && v && v->flags > kLockableVolume;
}

bool pl_lockon_set(GameObject* player, GameObject* object, int32_t index) {
  if (player == nullptr || object == nullptr || !obj_is_valid(object)) return false;
  HitVolume* v = nullptr;
  // Index -1 takes the first lockable volume in the object's list. Another index must itself name
  // a lockable volume; a negative or too large one leaves v null and the lock as it was.
  if (index == -1) {
    for (uint32_t i = 0; i < object->hit_volume_count && !v; ++i) {
      HitVolume* c = object->hit_volumes[i].get();
      if (c && c->flags > kLockableVolume) v = c;
    }
  } else if (index >= 0 && uint32_t(index) < object->hit_volume_count) {
    HitVolume* c = object->hit_volumes[index].get();
    if (c && c->flags > kLockableVolume) v = c;
  }
  if (v == nullptr) return false;
  CharacterBlock* b = pl_block_of(player);
  if (b->lockon_target) b->lockon_previous = b->lockon_target;
  // An assignment, not an OR: a pending search, the action's hold and the mode bits all go when a
  // lock is set directly.
  b->lockon_flags = kLockOn;
  b->lockon_target = object;
  // The record points into the volume instead of keeping a copy, so later distance and facing
  // updates read the place the volume has by then.
  b->lock_point = &v->world_start;
  b->lock_volume = v;
  b->lock_dist = distance_to(player, v->world_start);
  return true;
}

GameObject* pl_lockon_clear(GameObject* player) {
  if (player == nullptr) return nullptr;
  CharacterBlock* b = pl_block_of(player);
  // The target is read before clear_record empties it, since it is both the new previous target
  // and the return value.
  GameObject* old = b->lockon_target.get();
  b->lockon_flags = 0;
  // Clearing when nothing is locked keeps the earlier previous target.
  if (old) b->lockon_previous = old;
  clear_record(b);
  return old;
}

int32_t pl_lockon_release(GameObject* player) {
  if (pl_block_of(player)->lockon_flags & kLockHeld) return 0;
  pl_lockon_clear(player);
  return 1;
}

void pl_lockon_request(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (b->lockon_flags & kLockHeld) return;
  pl_lockon_clear(player);
  // This has to follow the clear, which zeroes the whole flag word.
  b->lockon_flags = kLockSearch;
}

int32_t pl_lockon_hold(GameObject* player) {
  if (!pl_lockon_target_valid(player)) return 0;
  pl_block_of(player)->lockon_flags |= kLockHeld;
  return 1;
}

int32_t pl_lockon_face(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  b->lockon_flags |= kLockFace;
  return b->face_left;
}

void pl_lockon_reset_all(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  b->lockon_previous = {};
  clear_record(b);
  b->prev_target_timer = 0;
  b->lock_priority = 0;
  b->lockon_flags = 0;
}

void pl_lockon_button(GameObject* player, uint32_t held) {
  CharacterBlock* b = pl_block_of(player);
  if (held & kPadLockOn) {
    b->player_flags |= kPlLockButtonHeld;
    // An existing lock is left alone while the button stays down. After a search that found
    // nothing, kLockOn is still off, so the next call with the button down asks again.
    if (!(b->lockon_flags & (kLockOn | kLockNeverSearch))) pl_lockon_request(player);
    return;
  }
  b->player_flags &= ~kPlLockButtonHeld;
  b->sound_once = 0;
  const MotionController* c = player->motion_links.motion.get();
  const bool motion_keeps = c && (c->event & kFrameKeepLock);
  // Three things keep a lock once the button is up: the event bit of the running motion,
  // kLockKeepOnRelease, and the action's hold, which pl_lockon_release tests itself.
  if (!motion_keeps && !(b->lockon_flags & kLockKeepOnRelease)) pl_lockon_release(player);
}

void pl_lockon_update(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  if (b->lockon_flags & kLockOn) {
    if (!pl_lockon_target_valid(player)) {
      pl_lockon_request(player);
    } else if ((b->lockon_flags & kLockHeld) || (b->hit_state & kHitStateActing) ||
               !b->stick_goal_r.flick) {
      // The lock is kept while it is held, while the player is acting or while the right stick
      // gives no flick. The priority is checked again here, so a target that has dropped in class
      // gives way to a new search.
      if (priority_holds(b, b->lockon_target.get()))
        b->lock_dist = distance_to(player, *b->lock_point.get());
      else
        pl_lockon_request(player);
    } else {
      pl_lockon_request(player);
      // Set after the request, which rewrites the flag word. The hold is known to be off in this
      // branch, so the request does go through.
      b->lockon_flags |= kLockSwitch;
    }
  } else if (GameObject* prev = b->lockon_previous.get()) {
    if (!obj_is_valid(prev)) {
      b->lockon_previous = {};
      b->prev_target_timer = 0;
    } else if (b->prev_target_timer != 0 && --b->prev_target_timer == 0) {
      // The timer runs only while no lock is on. Starting from 5, the fifth such update forgets
      // the previous target; a timer already at 0 leaves it remembered for as long as it is valid.
      b->lockon_previous = {};
    }
  }
  // A request made earlier in this call is answered here, so a lost target can be replaced within
  // the same update.
  if ((b->lockon_flags & kLockSearch) && !(b->lockon_flags & kLockOn)) pl_lockon_search(player);
}

void pl_lockon_face_update(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  if (!(b->lockon_flags & kLockFace)) return;
  if (!pl_lockon_target_valid(player)) {
    b->face_left = 0;
    return;
  }
  // Each request is good for one turn step, so an action has to call pl_lockon_face again for the
  // next one.
  b->lockon_flags &= ~kLockFace;
  const Vec4& p = *b->lock_point.get();
  const int32_t c = (obj_angle_to_point(player, p.x, p.z) + b->face_offset) & 0xfff;
  const int32_t t = obj_turn_step(player, c, b->face_step);
  if (t != 0) {
    const int32_t taken = obj_turn_ease(player, c, 2, kFaceEaseMax);
    // The next step follows the amount just turned, with a floor of 32 so that it cannot shrink
    // away: a turn of -100 gives 100, a turn of 10 gives 32.
    b->face_step = uint16_t(std::max(kFaceStepMin, std::abs(taken)));
  } else {
    // With no turn left the yaw is set to the goal itself, which removes any small remainder.
    player->angles.y = int16_t(c);
  }
  b->face_left = uint16_t(t);
}
