// The push: a knock-back slide of an actor along one direction, constant or slowing to nothing.
#include "base/calc.h"
#include "game/object/game_object.h"
#include "game/object/obj_angle.h"
#include "game/object/object_shared.h"

namespace {

ActorObject* actor_of(GameObject* o) { return static_cast<ActorObject*>(o); }

// Only the low four bits of mode pick the direction, so kPushDecelerate can be tested separately
// in obj_push_start. Values without a case fall back to the object's own facing.
int32_t push_direction(const GameObject* o, uint8_t mode) {
  switch (mode & 0xf) {
    case kPushFromAttacker:
      return angle_of_points(o->last_hit.attacker_position.x, o->last_hit.attacker_position.z,
                             o->position.x, o->position.z);
    case kPushBackwards:
      return o->angles.y - kAngleHalf;
    default:
      return o->angles.y;
  }
}

// Angle 0 points along +z. The y part is 0, which keeps a push horizontal, and a negative length
// reverses it, which is how the deceleration is built.
Vec4 turned(float length, int32_t angle) {
  return Vec4{calc_sin(angle) * length, 0.0f, calc_cos(angle) * length, 0.0f};
}

}  // namespace

// With speed 8, 4 frames and deceleration, push_decel is 2 a frame against the motion, so the
// steps are 8, 6, 4 and 2, 20 in all; a constant push would cover 32.
void obj_push_start(GameObject* object, float speed, uint8_t frames, uint8_t mode) {
  if (object == nullptr) return;
  ActorObject* a = actor_of(object);
  // An attack with this flag also cancels a push already running.
  if (object->last_hit.attack_flags & kAttackNoPush) {
    a->push_frames = 0;
    a->push_hold = 0;
    return;
  }
  a->push_frames = frames;
  a->push_hold = 0;
  const int32_t direction = push_direction(object, mode);
  a->push_velocity = turned(speed, direction);
  // A zero-frame push never steps, so it needs no deceleration (and no division by 0).
  if ((mode == 0 || (mode & kPushDecelerate)) && frames != 0)
    a->push_decel = turned(-speed / float(frames), direction);
  else
    a->push_decel = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

// The hold is set after the start because obj_push_start clears it. It keeps the speed constant
// even when the mode asked for deceleration.
void obj_push_start_hold(GameObject* object, float speed, uint8_t frames, uint8_t mode) {
  if (object == nullptr) return;
  obj_push_start(object, speed, frames, mode);
  actor_of(object)->push_hold = 1;
}

// Returns the frames left after this one, so 0 means either that the last step was just taken or
// that no push was running.
int32_t obj_push_step(GameObject* object) {
  if (object == nullptr) return 0;
  ActorObject* a = actor_of(object);
  if (a->push_frames == 0) return 0;
  // The move comes before the slowing, so the first frame covers the full starting speed.
  object->position.x += a->push_velocity.x;
  object->position.z += a->push_velocity.z;
  if (!a->push_hold) {
    a->push_velocity.x += a->push_decel.x;
    a->push_velocity.z += a->push_decel.z;
  }
  return --a->push_frames;
}

// Clearing the count is enough: obj_push_step tests it before it reads the velocity left behind.
void obj_push_stop(GameObject* object) {
  if (object != nullptr) actor_of(object)->push_frames = 0;
}
