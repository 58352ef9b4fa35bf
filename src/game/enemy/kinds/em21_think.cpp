// em21's think modes: the special tests and their acts, the track prologue, the aim and the fire
// check, the posted strike choice and the guard program. Random words are drawn in the order
// the tests are written.
#include "base/rand.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em21_data.h"
#include "game/enemy/kinds/em21_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/targeting.h"
#include "game/record/game_record.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kStateStand = 0, kStateMove = 1, kStateAttack = 2, kStateSpecial = 5,
                  kStatePose = 6;
constexpr uint8_t kSubArm = 1, kSubFace = 2, kSubPounce = 2, kSubFire = 3;
constexpr uint8_t kModeTrack = 1;
constexpr uint8_t kSubGunner = 2, kSubPosted = 3;
constexpr int32_t kAimWindow = 0x100, kFacing = 0x400;
constexpr uint32_t kLockVolume = 0x80000000;
constexpr uint32_t kFireClasses = 0x10001;
constexpr float kFireRaise = 130.0f, kFireNear = 500.0f, kFireFar = 1000.0f, kViewRadius = 80.0f;
constexpr uint16_t kCooldownBase = 60, kCooldownSpread = 45;
constexpr uint16_t kGuardTurnFrames = 240;
constexpr uint32_t kJoint0 = 0x8000, kJoint9 = 0x8009;

uint32_t mt() { return rand_int32(); }
EnemyObject* en(GameObject* o) { return enemy_of(o); }

void move(GameObject* o, uint8_t p) { enemy_state_set(o, kStateMove, 0, p); }
// Move parameters 2 and 3 are the two turns, as em21_think_post also uses them.
void turn_either(GameObject* o) { move(o, (mt() & 1) ? 2 : 3); }
void special_either(GameObject* o) { enemy_state_set(o, kStateSpecial, (mt() & 1) ? 0 : 1); }

bool target_low(GameObject* o) {
  GameObject* t = en(o)->target.get();
  return t != nullptr && t->class_id == 2 && enemy_of(t)->target_level < 3;
}

// With no target, the update runs without drawing a random word. Otherwise there is a one in eight
// chance, and failing that a low target is also replaced.
void retarget(GameObject* o) {
  if (en(o)->target.get() == nullptr || (mt() & 7) == 0 || target_low(o)) target_update(o);
}

// A turn step of 0 means the target already faces this enemy within the 0x400 window. No target
// counts as not in front.
bool in_front_of_target(GameObject* o) {
  GameObject* t = en(o)->target.get();
  if (t == nullptr) return false;
  return obj_turn_step(t, obj_angle_to_point(t, o->position.x, o->position.z), kFacing) == 0;
}

// The prologue of modes 1, 3 and 4: 1 when it chose a state.
int32_t track(GameObject* o) {
  EnemyObject* e = en(o);
  retarget(o);
  kind_target_point_on_target(e);
  if (em21_gunner(e)) {
    e->think_sub = kSubGunner;
    return 0;
  }
  if (em21_posted(e)) {
    e->think_sub = kSubPosted;
    return 0;
  }
  return em02_think_track(o);
}

// Gunners stop at the first test, so they never reach special_act.
bool special_tests(GameObject* o) { return !em21_gunner(o) && em02_special_tests(o); }

void special_act(GameObject* o) {
  EnemyObject* e = en(o);
  switch (e->think_special) {
    case 0:
      // Fifteen times in sixteen it pounces and goes back to mode 1; otherwise it plays a special
      // and keeps its think mode.
      if ((mt() & 15) != 0) {
        enemy_think_set(e, kModeTrack);
        enemy_state_set(o, kStateAttack, kSubPounce);
      } else {
        special_either(o);
      }
      break;
    case 1:
      target_update(o);
      enemy_think_set(e, kModeTrack);
      enemy_state_set(o, kStateStand);
      break;
    case 2:
      kind_target_point_route(e);
      move(o, 0);
      break;
    default:
      break;
  }
}

// An empty choice slot leaves the state word as it is.
constexpr EnemyStep kChoice1[] = {em02_think_engage, em02_think_keepoff, em21_think_aim,
                                  em21_think_post};
constexpr EnemyStep kChoice2[] = {em21_think_guard};
// In mode 3 a gunner (slot 2) keeps its state, while a posted enemy (slot 3) aims. In mode 4 both
// slots are empty.
constexpr EnemyStep kChoice3[] = {em21_think_aim, em21_think_post, nullptr, em21_think_aim};
constexpr EnemyStep kChoice4[] = {em21_think_aim, em21_think_post, nullptr, nullptr};

// The special tests go first and replace the normal choice. After them, a nonzero result from
// track means the state is already set, so the table must not be called.
template <size_t N>
void choose(GameObject* o, const EnemyStep (&choices)[N]) {
  if (special_tests(o)) {
    special_act(o);
    return;
  }
  if (track(o) == 0) kind_call(choices, en(o)->think_sub, o);
}

void mode1(GameObject* o) { choose(o, kChoice1); }
// Skips both the special tests and track, so think_sub stays as it was and nothing can break into
// the guard program from here.
void mode2(GameObject* o) {
  retarget(o);
  kind_call(kChoice2, en(o)->think_sub, o);
}
void mode3(GameObject* o) {
  choose(o, kChoice3);
  if (en(o)->target.get() == nullptr) target_update(o);
}
void mode4(GameObject* o) {
  // track calls retarget again when no special test passes, so a target gets two chances of being
  // replaced in one think.
  retarget(o);
  choose(o, kChoice4);
}
// The pose's sub-state is the placement's parameter byte, which the posing em21's creator sets.
void mode_pose(GameObject* o) { enemy_state_set(o, kStatePose, en(o)->place_param); }

// Indexed by think_mode. Slot 1 is kModeTrack, and slot 5 is the kThinkPose that em21_init sets,
// so the order must hold.
constexpr EnemyStep kThink[] = {em02_think_start, mode1, mode2, mode3, mode4, mode_pose};

// The first volume carrying kLockVolume wins. Without one it takes joint 0 of the model, and
// without a model the plain position.
Vec4 aim_point(GameObject* target) {
  for (uint32_t i = 0; i < target->hit_volume_count && i < kObjHitVolumeSlots; ++i) {
    const HitVolume* v = target->hit_volumes[i].get();
    if (v != nullptr && (v->flags & kLockVolume)) return v->world_start;
  }
  Vec4 at = target->position;
  if (target->model.get() != nullptr) joint_world_position(target, kJoint0, &at);
  return at;
}

}  // namespace

void em21_think(GameObject* o) { kind_call(kThink, en(o)->think_mode, o); }

int32_t em21_fire_check(GameObject* o) {
  EnemyObject* e = en(o);
  Vec4 from = e->position;
  if (e->model.get() != nullptr) joint_world_position(e, kJoint9, &from);
  // With no target point the blocked test is skipped, and the shot is decided by distance and
  // chance alone.
  if (const Vec4* p = e->target_point.get()) {
    const Vec4 to{p->x, p->y + kFireRaise, p->z, 1.0f};
    if (enemy_segment_blocked(from, to, kFireClasses)) return 0;
  }
  if (e->target.get() != nullptr) {
    // Under 500, half the draws fire at once and the rest still get the mask. On difficulty 1,
    // with 12 bits of 32 set, that makes 1/2 + 1/2 * 12/32 = 11/16.
    if (e->target_distance < kFireNear && (mt() & 1)) return 1;
    const Vec4 sphere{e->position.x, e->position.y, e->position.z, kViewRadius};
    // Beyond 1000, a shooter that fails the view test does not fire.
    if (e->target_distance > kFireFar && Vu0SphereNotInsideClipPlanes(sphere)) return 0;
  }
  const uint32_t mask = Em21FireMasks[game_record().difficulty & 3];
  return (mask >> (mt() & 31)) & 1;
}

void em21_think_aim(GameObject* o) {
  EnemyObject* e = en(o);
  const Em21KindWork& w = em21_kw(o);
  GameObject* target = e->target.get();
  // The fire check stands last because it draws random words: an enemy that is turned away,
  // unarmed or reloading draws none.
  if (obj_turn_step(o, e->target_angle, kAimWindow) == 0 && w.armed && !w.reloading &&
      em21_fire_check(o)) {
    // move_vel carries a point here, not a speed: the aim point, or the enemy's own position when
    // it has no target.
    e->move_vel = target != nullptr ? aim_point(target) : e->position;
    enemy_state_set(o, kStateAttack, kSubFire);
    return;
  }
  // Reloading only stands and waits. Otherwise a loaded enemy turns to face the target, and an
  // unloaded one arms.
  if (w.reloading)
    enemy_state_set(o, kStateStand);
  else
    enemy_state_set(o, kStateStand, w.armed ? kSubFace : kSubArm);
}

void em21_think_post(GameObject* o) {
  EnemyObject* e = en(o);
  // Set as the default, so the quadrant 1 return below leaves the enemy standing.
  enemy_state_set(o, kStateStand);
  const Vec4* p = e->target_point.get();
  auto quadrant = [&] { return p != nullptr ? obj_point_quadrant(o, p->x, p->z) : 0; };
  switch (quadrant()) {
    case 1:
      return;
    case 2:
      move(o, 2);
      return;
    case 3:
      move(o, 3);
      return;
    default:
      break;
  }
  if (e->target_distance > 600.0f) {
    if (mt() & 1)
      enemy_state_set(o, kStateAttack, kSubPounce);
    else
      move(o, 0);
    return;
  }
  if (e->target_distance > 300.0f) {
    move(o, 0);
    return;
  }
  if (quadrant() != 0) {
    turn_either(o);
    return;
  }
  // Drawn before the cooldown test because both outcomes use it: as the move parameter while
  // cooling down, or as the strike parameter after.
  const uint8_t r = uint8_t(mt() & 3);
  Em21KindWork& w = em21_kw(o);
  if (w.strike_cooldown != 0) {
    if ((mt() & 3) != 0)
      move(o, r);
    else
      enemy_state_set(o, kStateStand);
    return;
  }
  // A draw of 1 becomes 0, so the strike parameter is 0 half the time and 2 or 3 a quarter each.
  enemy_state_set(o, kStateAttack, 0, r == 1 ? 0 : r);
  // The result runs from 60 down to 16, since the remainder is at most 44, so the cooldown never
  // starts at 0. em21_main counts it down.
  w.strike_cooldown = uint16_t(kCooldownBase - mt() % kCooldownSpread);
}

// think_param is the program's place: 0 picks a branch, 1 and 2 approach and finish, 10 circles on
// a timer, and 20 looks again. Each branch can end by going back to mode 1.
void em21_think_guard(GameObject* o) {
  EnemyObject* e = en(o);
  switch (e->think_param) {
    case 0:
      if (!in_front_of_target(o)) {
        e->think_param = 1;
        move(o, 0);
      } else if (mt() & 1) {
        turn_either(o);
        e->think_timer = kGuardTurnFrames;
        e->think_param = 10;
      } else {
        enemy_state_set(o, kStateStand);
        e->think_param = 20;
      }
      break;
    case 1:
      // Inside 220 it stands seven times in eight, or plays a special. Either way the next think
      // goes to 2 and leaves the program.
      if (e->target_distance < 220.0f) {
        if ((mt() & 7) != 0)
          enemy_state_set(o, kStateStand);
        else
          special_either(o);
        e->think_param = 2;
      } else {
        move(o, 0);
      }
      break;
    case 2:
      enemy_think_set(e, kModeTrack);
      enemy_state_set(o, kStateStand);
      break;
    case 10:
      // em21_main runs this down from 240. Until it reaches 0, each think picks a turn again;
      // after that a stand or a walk keeps the program at 10.
      if (e->think_timer != 0) {
        turn_either(o);
      } else if ((mt() & 3) == 0) {
        enemy_state_set(o, kStateStand);
      } else if (e->target_distance < 220.0f) {
        enemy_think_set(e, kModeTrack);
        enemy_state_set(o, kStateStand);
      } else {
        move(o, 0);
      }
      break;
    case 20:
      if (!in_front_of_target(o)) {
        if ((mt() & 7) != 0) {
          enemy_think_set(e, kModeTrack);
          enemy_state_set(o, kStateStand);
        } else {
          // Both special acts leave think_param at 20, so the same look is repeated at the next
          // think.
          enemy_state_set(o, kStateSpecial, 0);
        }
      } else if ((mt() & 3) == 0) {
        enemy_state_set(o, kStateSpecial, 1);
      } else {
        enemy_think_set(e, kModeTrack);
        enemy_state_set(o, kStateStand);
      }
      break;
    default:
      break;
  }
}
