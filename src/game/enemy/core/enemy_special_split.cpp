// The death in which the body is cut in two: a second enemy takes the other half, each half hides
// the other's side of its own vertex copy, and the two drift apart while the death motion plays.
#include "class/c_motion.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/obj_vertex_copy.h"
#include "game/object/object_manager.h"

namespace {

using namespace special;

constexpr uint32_t kSecondHalf = 0x2;  // kind_flags of the clone
constexpr uint8_t kKindSinks = 0x0c;
constexpr uint8_t kLayered = 1;
constexpr int32_t kEffectsSpeed = 0x180;
constexpr uint32_t kPlainFrom = 27;
constexpr int32_t kDriftTurn = 16;
constexpr int32_t kDissolveAfter = 39;
constexpr float kDrift = 3.0f;
constexpr float kSinkStep = 10.0f, kSinkReach = 55.0f;
constexpr uint32_t kImpact = 0x89b8280;
constexpr uint32_t kTrailA = 0x898828d, kTrailB = 0x898888a;

// kStart, kOwnCopy and kCloneCopy are passed through by the first half alone, except that the
// second half also enters at kStart and goes straight to kApart. kAlone and kUnsplit play the same
// motion without the drift.
enum : uint8_t {
  kStart,
  kOwnCopy,
  kCloneCopy,
  kApart,
  kAlone,
  kUnsplit,
  kLanded,
  kSink = 8,
};

bool second_half(const EnemyObject* e) { return (e->kind_flags & kSecondHalf) != 0; }

// Between its two steps the first half keeps the second one in a think word: a dead enemy's
// think never runs again.
uint32_t& clone_slot(EnemyObject* e) { return e->think_words[0]; }

// Both tests accept x = 0, so a vertex exactly on the middle plane matches for either half.
bool right_side(const float* p, void*) { return p[0] >= 0.0f; }
bool left_side(const float* p, void*) { return p[0] <= 0.0f; }

// With the finish effect on, the motion plays from frame 0 and a layered controller gets its own
// speed. With it off, the motion starts at frame 27 and the fade values are set up for the
// dissolve in play.
void start(GameObject* o, const ActLimbDeath* r) {
  EnemyObject* e = enemy_of(o);
  const bool effects = enemy_option_finish_effect();
  motion_start(o, r->motion, 0, effects ? 0 : kPlainFrom, kModeRoot);
  if (effects) {
    MotionController* c = act::controller(o);
    if (c != nullptr && c->kind == kLayered)
      motion_set_speed(static_cast<MotionControllerLayers*>(c), kEffectsSpeed, 0);
  } else {
    fade_count_set(o, 0);
    o->dispose.param_a = 1;  // fade_step
  }
  motion_advance(o);
  o->flags &= uint16_t(~kObjCastsShadow);
  e->busy = 1;
  // The second half leaves before the turn and enemy_death_start, which the first half alone
  // performs. Its vertex copy is begun by make_clone.
  if (second_half(e)) {
    o->step = kApart;
    return;
  }
  // Whether it faced the attacker is measured before it turns to face it.
  const bool faced = act::attacker_ahead(o);
  act::face(o, act::angle_to_attacker(o));
  // Struck from behind with the effect off, it is turned a further half circle, so that its back
  // and not its face is towards the attacker.
  if (!faced && !effects) act::face(o, o->angles.y + kHalfTurn);
  enemy_death_start(o);
  near_detail(o);
  o->step = obj_vertex_copy_init(o) != 0 ? kOwnCopy : kUnsplit;
}

// The second half is made before this half is cut, so that a body without one dies whole.
void make_clone(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (obj_vertex_copy_flip(o) == 0) return;
  EnemyObject* clone = enemy_clone(o);
  // Both the clone and its vertex copy are needed. If the copy fails, the clone is destroyed again
  // and this body plays on uncut as kAlone.
  if (clone == nullptr || obj_vertex_copy_init(clone) == 0) {
    if (clone != nullptr) obj_destroy(clone);
    o->step = kAlone;
    return;
  }
  enemy_split_mesh(o);
  clone_slot(e) = emu::to_addr(static_cast<GameObject*>(clone));
  o->step = kCloneCopy;
}

// The clone may have gone since the last step, so it is checked before use; the first half then
// drifts apart by itself. Otherwise this waits for the clone's flip before cutting its mesh. Both
// ways clear the slot and restart the counter that trail_by_counter uses.
void cut_clone(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* clone = emu::to_ptr<GameObject>(clone_slot(e));
  if (clone == nullptr || !obj_is_valid(clone)) {
    clone_slot(e) = 0;
    e->death_counter = 0;
    o->step = kApart;
    return;
  }
  if (obj_vertex_copy_flip(clone) == 0) return;
  enemy_split_mesh(clone);
  clone_slot(e) = 0;
  e->death_counter = 0;
  o->step = kApart;
}

// A cycle of eight calls: 0 and 1 draw a trail, 4 and 5 only while few_alive() holds, and the
// other four draw nothing.
void trail_by_counter(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->death_counter & 7) {
    case 0:
      trail(o, kTrailA);
      break;
    case 1:
      trail(o, kTrailB);
      break;
    case 4:
      if (few_alive()) trail(o, kTrailA);
      break;
    case 5:
      if (few_alive()) trail(o, kTrailB);
      break;
    default:
      break;
  }
  ++e->death_counter;
}

int32_t play(GameObject* o, const ActLimbDeath* r) {
  EnemyObject* e = enemy_of(o);
  const bool effects = enemy_option_finish_effect();
  if (o->step == kApart) {
    // The halves turn in opposite directions by 16 units a call, but move_vel keeps the direction
    // enemy_split_mesh gave it, so the turn does not bend their path.
    act::face(o, o->angles.y + (second_half(e) ? -kDriftTurn : kDriftTurn));
    o->position.x += e->move_vel.x;
    o->position.z += e->move_vel.z;
  }
  // The order of the tests matters, because enemy_dispose_step runs only when the others hold. The
  // dissolve therefore begins once the motion is past frame 39, and not at all for an unsplit
  // body.
  if (o->step != kUnsplit && !effects && motion_frame(o) > kDissolveAfter &&
      enemy_dispose_step(o) != 0) {
    return body_end(o);
  }
  if (motion_advance(o)) {
    if (o->kind == kKindSinks && effects) {
      o->step = kSink;
      return 0;
    }
    return body_end(o);
  }
  if (!effects) return 0;
  if (motion_keys(o) & kKeyDownUp) {
    impact(o, at_joint(kImpact, r->flying_joint));
    shake();
    motion_start(o, r->landing_motion, 15, 0, kModeNoRoot);
    o->step = kLanded;
  }
  trail_by_counter(o);
  return 0;
}

// The motion is advanced first and its result kept, so both the motion and the disposal move on in
// each call and whichever finishes first ends the body.
int32_t landed(GameObject* o) {
  const bool ended = motion_advance(o);
  if (enemy_dispose_step(o) != 0 || ended) return body_end(o);
  return 0;
}

int32_t sink(GameObject* o, const ActLimbDeath* r) {
  if (enemy_dispose_step(o) != 0) return body_end(o);
  float floor = 0.0f;
  const bool found = collision_ground_height(collision_world_get(), o->position, &floor,
                                             nullptr) == 0;
  // The body snaps to a floor less than 55 below it, or above it. At y = 100 a floor at 50 is
  // taken, since 50 > 45; one at 40 is not, so y drops to 90 and the next call takes it, since 40
  // > 35.
  if (found && floor > o->position.y - kSinkReach) {
    o->position.y = floor;
    motion_start(o, r->landing_motion, 15, 0, kModeRoot);
    o->step = kLanded;
    return 0;
  }
  o->position.y -= kSinkStep;
  return 0;
}

}  // namespace

int32_t enemy_act_split_death(GameObject* o, const ActLimbDeath* r) {
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = kNoHitSpecial;
  switch (o->step) {
    case kStart:
      start(o, r);
      return 0;
    case kOwnCopy:
      make_clone(o);
      return 0;
    case kCloneCopy:
      cut_clone(o);
      return 0;
    case kApart:
    case kAlone:
    case kUnsplit:
      return play(o, r);
    case kLanded:
      return landed(o);
    case kSink:
      return sink(o, r);
    default:
      return body_end(o);
  }
}

// Works for either half, so kSecondHalf must be set on the clone beforehand. The first half hides
// x >= 0 and drifts by -3 along its own x axis, the second hides x <= 0 and drifts by +3. The yaw
// at this moment fixes the direction.
void enemy_split_mesh(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const bool second = second_half(e);
  obj_vertex_copy_hide(o, second ? left_side : right_side, nullptr);
  Vec4 v{0, 0, 0, 0};
  obj_offset_rotated(v, Vec4{second ? kDrift : -kDrift, 0, 0, 0}, o->angles.y);
  e->move_vel.x = v.x;
  e->move_vel.z = v.z;
}
