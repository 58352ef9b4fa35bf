/*
 * Runs an arrow from the bow to its fade: nocked, flying, then stuck or dropping, and at last
 * fading. wp06_run dispatches the routines; wp06_main checks that the arrow may go on, switches
 * its volumes off and runs one step by state, while the frame hook pose_update refreshes the
 * volumes and poses the joints. BowShotWork carries the velocity, timers, shooter and anchor
 * between frames. The timers mean different things in different states, so a state change has to
 * set the ones the next state counts. wp06_shooter_set has to come before the first run, since
 * both init and main look the shooter up.
 */
#include "game/part/wp06_arrow.h"

#include <algorithm>
#include <iterator>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/menu/challenge.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_ranged_util.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

using namespace wp_ranged;

namespace {

constexpr const char* kModule = "wp06";
constexpr uint8_t kNocked = 0, kFlying = 1, kStuck = 2, kDropping = 3, kFadeStart = 4, kFading = 5;
// Values of the work's flight field, which is kept apart from state: it says what places the
// joints. A dropped arrow goes back to 0 too, as its model poses it again.
constexpr uint8_t kOutNocked = 0, kOutFlying = 1, kOutStuck = 2;
// Each flying step takes one off, so an arrow that meets nothing moves 180 times: 9000 units at
// speed 50, or 10800 at the challenge speed of 60.
constexpr int16_t kFlightFrames = 180;
constexpr int16_t kStuckOther = 120;
constexpr int16_t kDropWait = 16, kDropAlpha = 128, kFadeFrom = 128;
constexpr int16_t kDropAlphaStep = 8, kFadeStep = 2;
constexpr uint32_t kAlphaLo = 100;
constexpr uint8_t kHitKind = 10;
constexpr float kRadius = 20.0f, kChallengeRadius = 30.0f;
constexpr float kSpeed = 50.0f, kChallengeSpeed = 60.0f;
constexpr uint8_t kShotAction = 155;
constexpr uint32_t kReleaseKey = 0x80000000;
constexpr uint32_t kSpecialBow = 0x80;      // shooter's state flags
constexpr uint32_t kShowNocked = 0x4000;    // shooter's second flags
constexpr uint32_t kShooterStruck = 0x200;  // shooter's low action flags
constexpr uint8_t kPlayerAiming = 8, kArcherAiming = 2;
constexpr uint32_t kHitSound = 0x200070f, kWallSound = 0x300070f;
constexpr uint32_t kWallMask = 0x10001, kWallMaskShafts = 0x10010001;
constexpr uint16_t kShaftAreas[] = {0x904, 0x914};
constexpr uint32_t kGuarded = 0x8, kNotCounted = 0x40;
constexpr uint32_t kRowPierces = 0x400;
constexpr uint32_t kEnemyDeflects = 0x2000;  // the enemy's actor flag word
constexpr uint8_t kDeflectKinds[] = {0x0a, 0x2b};
constexpr uint32_t kFrameStruck = 0x1;
constexpr uint16_t kEnding = 0x10;
constexpr uint8_t kEnemyClass = 2, kPartClass = 4, kStageClass = 5;
constexpr float kTipAhead = 43.0f, kTailBehind = -46.0f, kWallBack = 30.0f, kStickBack = 10.0f;
constexpr float kBoneProbe = 20.0f, kJointReach = 1000.0f, kBoneReach = 30.0f;
constexpr float kObjectReach = 54.0f;
constexpr uint32_t kFullBones = 23;
constexpr uint8_t kFullBoneKinds[] = {0x01, 0x32};
constexpr uint8_t kNoParent = 255;
constexpr int32_t kDropSpin = 0xf2e;
constexpr int16_t kDropTurns[3] = {128, 192, 256};
constexpr float kTurnSideZ = 1000.0f;
constexpr uint32_t kViewTest = kModelFlagViewTest, kFrozen = kModelFlagWorldFrozen;
constexpr float kCulling = 30.0f;

constexpr uint32_t kNone = 0xffffffff;
constexpr AttackRecord kTable[] = {{0, 5, 0x46, 0x10, 8, 0, 5, 1, 9, kNone, 0, 0},
                                   {1, 5, 0x190, 0x14, 8, 0, 4, 4, 9, kNone, 0x20000400, 0x80},
                                   {2, 5, 0x190, 0x14, 8, 0, 4, 4, 9, kNone, 0x40000400, 0x80},
                                   {3, 5, 0xb4, 0x14, 8, 0, 4, 4, 9, kNone, 0x80000400, 0x80},
                                   {4, 5, 0x78, 0x14, 8, 0, 5, 3, 9, kNone, 0x400, 0x81},
                                   kAttackEnd};

BowShotWork* work(PartObject* p) { return reinterpret_cast<BowShotWork*>(p->extra_work.get()); }

// The shooter is looked up afresh from its recorded address, class and kind; callers take null to
// mean that it is gone.
GameObject* shooter_of(PartObject* p) {
  const BowShotWork* w = work(p);
  return object_at(w->shooter, w->shooter_class, w->shooter_kind);
}
GameObject* stuck_in_of(PartObject* p) {
  const BowShotWork* w = work(p);
  return object_at(w->stuck_in, w->stuck_class, w->stuck_kind);
}
// Without an installed callback this gives a value-initialised Shooter, so callers need no test of
// their own.
PartWorld::Shooter view(const GameObject* shooter) {
  const auto read = part_world().shooter;
  return read ? read(shooter) : PartWorld::Shooter{};
}

// The arrow's frame: its model's joint 0.
Mat4* frame_of(PartObject* p) { return model_world_matrix(p->model.get(), 0); }
Vec4 axis(const Mat4& m, uint32_t i) {
  return normalized_or(Vec4{m.row[i].x, m.row[i].y, m.row[i].z, 0}, Vec4{0, 0, 1, 0});
}
Vec4 origin(const Mat4& m) { return Vec4{m.row[3].x, m.row[3].y, m.row[3].z, 1}; }
void origin_set(Mat4& m, const Vec4& at) { m.row[3] = Vec4{at.x, at.y, at.z, 1}; }
// Slides the frame against its own z axis and leaves its rotation alone.
void move_back(Mat4& m, float by) {
  const Vec4 z = axis(m, 2);
  origin_set(m, Vec4{m.row[3].x - z.x * by, m.row[3].y - z.y * by, m.row[3].z - z.z * by, 1});
}
Vec4 cross(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
float dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec4 minus(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0}; }

// Volumes must be off before the routine changes, because wp06_main, which clears them on each
// step, no longer runs afterwards. The end routine is the common fade that part_kind_step takes by
// default.
void end(PartObject* p) {
  p->flags = uint16_t((p->flags & ~kObjVisible) | kEnding);
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}

// An area load takes every arrow away.
void end_after_load(GameObject* o) { end(static_cast<PartObject*>(o)); }

// wp06_main counts timer1 down while stuck; with 0 frames the next main step already moves on to
// the fade.
void stuck_at(PartObject* p, int16_t frames) {
  work(p)->timer1 = frames;
  p->state = kStuck;
}

// The background between a and b of the arrow's flight; on a wall the arrow sparks there and is
// stuck, with place moved to the wall and 30 back along its axis.
bool wall_test(PartObject* p, const Vec4& a, const Vec4& b, bool place) {
  // The two listed areas test one more polygon class bit, 0x10000000, than the other areas do.
  const bool shaft = std::any_of(std::begin(kShaftAreas), std::end(kShaftAreas), in_area);
  Vec4 hit{}, normal{};
  if (!part_segment_hit(a, b, shaft ? kWallMaskShafts : kWallMask, &hit, &normal)) return false;
  fx00_spawn_sparks_dir(hit, normal);
  sound_at(kWallSound, p, hit);
  // release passes false, and the arrow then sticks where it stands without being moved.
  if (place) {
    if (Mat4* m = frame_of(p)) {
      origin_set(*m, hit);
      move_back(*m, kWallBack);
      p->position = origin(*m);
    }
  }
  stuck_at(p, kStuckOther);
  // Meeting a wall ends the shot, so the hits gathered in flight are handed to the combo here.
  if (challenge_mode()) challenge_combo_update(work(p)->hits);
  p->frame_flags |= kFrameStruck;
  return true;
}

// The arrow falls off what it met: it stands free on its own model again.
void drop(PartObject* p) {
  BowShotWork* w = work(p);
  // Horizontal speed turns back at a twentieth, so 50 becomes -2.5. The rise starts at 10, and
  // dropping takes 1 off before it moves, so the first step climbs 9.
  w->velocity.x *= -0.05f;
  w->velocity.z *= -0.05f;
  w->velocity.y = 10.0f;
  // Position and heading have to be taken while the frame still holds the flight pose, since joint
  // 0 is put back on the model's root below. Pitch and roll are given up.
  if (const Mat4* m = frame_of(p)) {
    p->position = origin(*m);
    const Vec4 z = axis(*m, 2);
    p->angles = AngleVec{0, int16_t(angle_of_points(0, 0, z.x, z.z)), 0};
  }
  Model* model = p->model.get();
  if (model != nullptr && model->joints != 0 && model->joint_count > 0) {
    ModelJoint* j = model_joint(model, 0);
    // Hung on the root with an identity local matrix, joint 0 follows the model's own pose instead
    // of the bone it hung on.
    j->parent_matrix = emu::to_addr(&model->root);
    Vu0IdentityMatrix(j->local);
  }
  w->anchor = 0;
  // With flight at 0, pose_update stops writing the joints and wp06_main clears the frozen flag,
  // so the model is posed from position and angles again.
  w->flight = kOutNocked;
}

void drop_and_turn(PartObject* p) {
  drop(p);
  const int16_t turn = kDropTurns[rand_int32() % 3];
  // The turn is added beyond z 1000 and subtracted otherwise; the mask below wraps the result.
  const int32_t side = p->position.z > kTurnSideZ ? turn : -turn;
  p->angles.y = int16_t((p->angles.y + side) & kAngleMask);
  work(p)->timer0 = kDropWait;
  work(p)->timer1 = kDropAlpha;
  p->state = kDropping;
}

// The arrow now rides on the matrix `anchor`: its frame is kept relative to it.
void ride_on(PartObject* p, const Mat4* anchor, GameObject* in) {
  BowShotWork* w = work(p);
  Mat4* m = frame_of(p);
  // Returning here leaves the work as it was. Past this point in is dereferenced, so callers must
  // pass an object.
  if (m == nullptr || anchor == nullptr) return;
  Mat4 inverse;
  Vu0InvertRigidMatrix(inverse, *anchor);
  // The step back has to come before the product. The local matrix is the frame as seen from the
  // anchor, so anchor times local in pose_update gives this same frame back, 10 units behind the
  // point struck, and then moves with the anchor.
  move_back(*m, kStickBack);
  Vu0MultiplyMatrix(w->local, inverse, *m);
  w->anchor = emu::to_addr(anchor);
  w->stuck_in = emu::to_addr(in);
  // Class and kind are kept with the address so that stuck_in_of can ask for the same object
  // again.
  w->stuck_class = in->class_id;
  w->stuck_kind = in->kind;
  w->flight = kOutStuck;
  // From here on must_end also watches the object that holds the arrow.
  w->stuck = 1;
  p->position = origin(*m);
}

// The enemy's bone nearest the arrow's point: on the segment from a joint's parent to it when one
// passes within 30 (the parent is the anchor), else the nearest joint itself. False when no joint
// lies within 1000.
bool nearest_bone(const GameObject* enemy, const Vec4& point, Vec4* at, uint32_t* anchor) {
  const Model* m = enemy->model.get();
  if (m == nullptr) return false;
  uint32_t bones = m->joint_count;
  // For the two listed kinds no more than the first 23 joints are searched.
  if (std::find(std::begin(kFullBoneKinds), std::end(kFullBoneKinds), enemy->kind) !=
      std::end(kFullBoneKinds))
    bones = std::min(kFullBones, bones);
  auto joint_at = [m](uint32_t j) { return origin(*model_world_matrix(m, j)); };
  // The search starts from its limit, so a joint at 1000 or farther is not taken.
  float best = kJointReach;
  int32_t nearest = -1;
  for (uint32_t j = 0; j < bones; ++j) {
    const float d = calc_vec_length(minus(joint_at(j), point));
    if (d < best) {
      best = d;
      nearest = int32_t(j);
    }
  }
  if (nearest < 0) return false;
  *at = joint_at(uint32_t(nearest));
  *anchor = uint32_t(nearest);
  // Without a joint array there are no parents to follow, and the nearest joint found above
  // stands.
  if (m->joints == 0) return true;
  // This starts at 30 and not at best, so a bone passing within 30 wins even over a joint that is
  // nearer.
  float closest = kBoneReach;
  // The body sees j from bones - 1 down to 1: joint 0 is not tried as a child but can still be a
  // parent.
  for (uint32_t j = bones; j-- > 1;) {
    const uint8_t parent = model_joint(m, j)->parent;
    if (parent == kNoParent || parent >= bones) continue;
    const Vec4 a = joint_at(parent), seg = minus(joint_at(j), a);
    const float len2 = dot(seg, seg);
    // t is how far along the bone the point projects. With the parent at x 0, the joint at x 40
    // and the point at (10, 5, 0), t is 400 / 1600 = 0.25, q is (10, 0, 0) and the distance is 5.
    // A bone of no length gets t 0, which tests the parent's own place.
    const float t = len2 > 0.0f ? dot(minus(point, a), seg) / len2 : 0.0f;
    // A projection beyond either end is no hit on this bone; the joint search above covers the
    // ends.
    if (t < 0.0f || t > 1.0f) continue;
    const Vec4 q{a.x + seg.x * t, a.y + seg.y * t, a.z + seg.z * t, 1};
    const float d = calc_vec_length(minus(point, q));
    if (d < closest) {
      closest = d;
      *at = q;
      *anchor = parent;
    }
  }
  return true;
}

// Deflected: it drops and fades.
void deflect(PartObject* p) {
  drop(p);
  // Unlike drop_and_turn, a deflected arrow keeps its heading and is marked as ending at once.
  p->flags |= kEnding;
  work(p)->timer0 = kDropWait;
  work(p)->timer1 = kDropAlpha;
  p->state = kDropping;
}

void stick_in_enemy(PartObject* p, GameObject* enemy) {
  Mat4* m = frame_of(p);
  Vec4 at{};
  uint32_t anchor = 0;
  if (m == nullptr ||
      !nearest_bone(enemy, wp_ranged::apply_point(*m, 0, 0, kBoneProbe), &at, &anchor)) {
    deflect(p);  // nothing of the enemy near enough to hold it
    return;
  }
  // The origin moves to the bone first, with the rotation kept, because ride_on measures its step
  // back from there.
  origin_set(*m, at);
  ride_on(p, model_world_matrix(enemy->model.get(), anchor), enemy);
  const auto difficulty = part_world().difficulty;
  // Without a difficulty callback 1 is used, which holds an arrow of number 3 for 360 frames.
  stuck_at(p, int16_t(wp06_stuck_frames(p->number, difficulty ? difficulty() : 1)));
}

// Challenge mode: the stage object struck holds it within 54 of its centre. False when it is gone.
bool stick_in_object(PartObject* p) {
  GameObject* o = p->struck.get();
  Mat4* m = frame_of(p);
  // Each of these is needed by the steps below, and a false return has changed nothing yet.
  if (o == nullptr || !obj_is_valid(o) || m == nullptr || part_world_frame(o) == nullptr)
    return false;
  const Vec4 at = origin(*m);
  const float dx = at.x - o->position.x, dz = at.z - o->position.z;
  const float d = calc_vec_length(Vec4{dx, 0, dz, 0});
  // Only x and z are pulled in, and the height is kept. A strike 108 from the centre gives s 0.5
  // and ends up 54 away. The test also keeps d above zero for the division.
  if (d > kObjectReach) {
    const float s = kObjectReach / d;
    origin_set(*m, Vec4{o->position.x + dx * s, at.y, o->position.z + dz * s, 1});
  }
  ride_on(p, part_world_frame(o), o);
  return true;
}

void release(PartObject* p, GameObject* shooter, const PartWorld::Shooter& s) {
  BowShotWork* w = work(p);
  Mat4* m = frame_of(p);
  // Numbers 1 to 4 ask for the row of the same number; other arrows ask for row 0.
  const uint8_t row = p->number >= 1 && p->number <= 4 ? p->number : 0;
  // Without a frame or a row the arrow stays nocked, and a later step with the release key tries
  // again.
  if (m == nullptr || !part_attack_load(p, &p->attack, p->attack_table.get(), row)) return;
  // The load fills p->attack from the row, so the sound has to be put in after it.
  p->attack.param20 = kHitSound;
  p->attack_found = 1;
  p->attack_latch = 1;
  w->flight = kOutFlying;
  const Vec4 from = origin(*m), z = axis(*m, 2);
  Vec4 dir = z;
  const auto lock = part_world().owner_lock_point;
  // The lock point steers the shot when the shooter's turn step towards it returns 0 and the point
  // lies ahead of the arrow, a positive dot product with its z axis. Otherwise the arrow leaves
  // straight along z.
  if (const Vec4* centre = lock ? lock(shooter, false) : nullptr) {
    if (obj_turn_step_to_point(shooter, centre->x, centre->z, s.aim_turn_step) == 0) {
      const Vec4 to = normalized_or(minus(*centre, from), z);
      if (dot(to, z) > 0.0f) dir = to;
    }
  }
  const float speed = challenge_mode() ? kChallengeSpeed : kSpeed;
  w->velocity = Vec4{dir.x * speed, dir.y * speed, dir.z * speed, 0};
  p->angles.y = int16_t(angle_of_points(0, 0, w->velocity.x, w->velocity.z));
  p->state = kFlying;
  // A shot is spent when the shooter has a count left, except with the special bow in challenge
  // mode.
  if (s.equip_count > 0 && !(challenge_mode() && (s.flags & kSpecialBow))) {
    if (const auto spend = part_world().shooter_spend) spend(shooter);
  }
  if (challenge_mode()) challenge_level_reset();
  // Flight steps test from the frame's origin onwards, so a wall already between the tip, 43
  // ahead, and the tail, 46 behind, is looked for here. This comes last because a hit has to
  // replace the kFlying set above with kStuck.
  wall_test(p, wp_ranged::apply_point(*m, 0, 0, kTipAhead),
            wp_ranged::apply_point(*m, 0, 0, kTailBehind), false);
}

void nocked(PartObject* p, GameObject* shooter, uint32_t keys) {
  const bool player = shooter->class_id == 0 && shooter->state == kPlayerAiming;
  const bool archer = shooter->class_id == 1 && shooter->state == kArcherAiming;
  // A nocked arrow lasts while its shooter keeps aiming, which is state 8 for class 0 and state 2
  // for class 1. Leaving that state before release ends the arrow.
  if (shooter->routine != kRoutineMain || !(player || archer)) {
    end(p);
    return;
  }
  p->position = part_joint0_point(p);
  if (static_cast<const ActorObject*>(shooter)->action_code != kShotAction) return;
  const PartWorld::Shooter s = view(shooter);
  if (s.flags_b & kShowNocked) p->flags |= kObjVisible;
  if (keys & kReleaseKey) release(p, shooter, s);
}

// Challenge mode: what the strike of a stage object makes of the arrow.
void stage_object_hit(PartObject* p) {
  BowShotWork* w = work(p);
  const auto read = part_world().weapon_hit_stage_object;
  // Without a callback or a strike this frame the result is 0, and the flight goes on untouched.
  switch (read && p->hits_dealt != 0 ? read(p) : 0) {
    case 3:
      drop_and_turn(p);
      challenge_combo_update(w->hits);
      fx07_spawn_k21(p, 4);
      break;
    case 2:
      // An object that cannot hold the arrow gives it 0 frames, so the next main step starts on
      // the fade.
      stuck_at(p, stick_in_object(p) ? kStuckOther : 0);
      break;
    case 1:
      if (p->struck_volume_flags & kGuarded) {
        drop_and_turn(p);
      } else {
        // The state stays kFlying, so the arrow goes on through what it struck, and each strike of
        // this frame counts as its own hit and level step.
        for (uint32_t i = 0; i < p->hits_dealt; ++i) {
          ++w->hits;
          challenge_level_up();
        }
      }
      break;
    default:
      break;
  }
}

// True when the arrow struck an enemy this frame and is done flying.
bool enemy_hit(PartObject* p, GameObject* shooter) {
  GameObject* e = p->struck.get();
  // These tests come before the cast to an actor below and before the model is used to hold the
  // arrow.
  if (p->hits_dealt == 0 || e == nullptr || !obj_is_valid(e) || e->class_id != kEnemyClass ||
      e->model.get() == nullptr || (p->struck_volume_flags & kNotCounted))
    return false;
  const uint32_t enemy_flags = static_cast<const ActorObject*>(e)->actor_flag_word;
  // Raising the guard bit here lets the single guard test below cover such enemies too.
  if (enemy_flags & kEnemyDeflects) p->struck_volume_flags |= kGuarded;
  p->frame_flags |= kFrameStruck;
  // The shooter learns of the strike even when the arrow flies on.
  if (const auto set = part_world().owner_action_flags_set) set(shooter, kShooterStruck);
  // With the special bow, arrows other than number 4 pass through: false makes wp06_main carry on
  // with fly.
  if ((view(shooter).flags & kSpecialBow) && p->number != 4) return false;
  // A guard turns the arrow if its row lacks the 0x400 bit, if the enemy deflects, or if the enemy
  // is of a listed kind. A strike without a guard goes to stick_in_enemy.
  const bool turned = (p->attack.attack_flags & kRowPierces) == 0 ||
                      (enemy_flags & kEnemyDeflects) != 0 ||
                      std::find(std::begin(kDeflectKinds), std::end(kDeflectKinds), e->kind) !=
                          std::end(kDeflectKinds);
  if ((p->struck_volume_flags & kGuarded) && turned)
    deflect(p);
  else
    stick_in_enemy(p, e);
  return true;
}

void fly(PartObject* p) {
  BowShotWork* w = work(p);
  Mat4* m = frame_of(p);
  // Running out of flight frames is the way out for an arrow that met nothing.
  if (w->timer0 <= 0 || m == nullptr) {
    p->state = kFadeStart;
    return;
  }
  --w->timer0;
  const Vec4 from = origin(*m);
  const Vec4 to{from.x + w->velocity.x, from.y + w->velocity.y, from.z + w->velocity.z, 1};
  p->prev_position = from;
  // The frame turns its z axis along the flight and keeps its y axis as near as it was.
  const Vec4 z = normalized_or(w->velocity, axis(*m, 2));
  // x is y cross z and y is then z cross x, which keeps the three axes at right angles: y (0, 1,
  // 0) and z (0, 0, 1) give x (1, 0, 0). The old axes are passed as fallbacks for a zero velocity
  // or a flight along y.
  const Vec4 x = normalized_or(cross(axis(*m, 1), z), axis(*m, 0));
  const Vec4 y = normalized_or(cross(z, x), axis(*m, 1));
  Vu0SetMatrixRows(*m, x, y, z, to);
  p->position = to;
  // The whole step is tested, so a wall inside its 50 or 60 units is not jumped. It follows the
  // move because a hit sets the frame back to the wall.
  wall_test(p, from, to, true);
  // wp06_main switches the volumes off before each step, so a flying step has to switch slot 0 on
  // again.
  part_volume_set(p, 0, true);
}

void fade_step(PartObject* p) {
  BowShotWork* w = work(p);
  // From 128 with 2 off per step this sets 64 alphas, 128 down to 2, and the step after them ends
  // the arrow.
  if (w->timer0 > 0) {
    if (Model* model = p->model.get())
      model_set_alpha_blend_all(model, kAlphaLo, uint32_t(w->timer0));
    w->timer0 = int16_t(w->timer0 - kFadeStep);
  } else {
    end(p);
  }
}

void dropping(PartObject* p) {
  BowShotWork* w = work(p);
  // The timers run one after the other: 16 steps of waiting, then 16 of alpha from 128 down to 8.
  // The spin and fall below go on in all branches.
  if (w->timer0 > 0) {
    --w->timer0;
  } else if (w->timer1 > 0) {
    if (Model* model = p->model.get())
      model_set_alpha_blend_all(model, kAlphaLo, uint32_t(w->timer1));
    w->timer1 = int16_t(w->timer1 - kDropAlphaStep);
  } else {
    p->state = kFadeStart;
  }
  p->angles.x = int16_t((p->angles.x + kDropSpin) & kAngleMask);
  w->velocity.y -= 1.0f;
  p->prev_position = p->position;
  p->position.x += w->velocity.x;
  p->position.y += w->velocity.y;
  p->position.z += w->velocity.z;
}

bool must_end(PartObject* p, GameObject* shooter) {
  if (shooter == nullptr || stream_scene()) return true;
  // Only ride_on sets stuck, so an arrow held by a wall has no holder to test and stays until its
  // timer runs out.
  if (work(p)->stuck == 0) return false;
  const GameObject* in = stuck_in_of(p);
  if (in == nullptr || in->shed_flag != 0) return true;
  // Class 4 is ruled out before the cast, since parts are not read as actors for their hp.
  return challenge_mode() && in->class_id != kPartClass &&
         static_cast<const ActorObject*>(in)->hp <= 0;
}

// The pose of the arrow's joints: flying it carries its own frame, stuck it rides its anchor.
void pose_update(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (p->routine != kRoutineInit && p->routine != kRoutineMain) return;
  hit_volume_update(p);
  BowShotWork* w = work(p);
  Model* model = p->model.get();
  Mat4* m = frame_of(p);
  if (m == nullptr) return;
  // The anchor is a matrix in the holder's model, so it is followed only while stuck_in_of still
  // finds the holder.
  if (w->flight == kOutStuck && w->anchor != 0 && stuck_in_of(p) != nullptr) {
    Vu0MultiplyMatrix(*m, *emu::to_ptr<Mat4>(w->anchor), w->local);
    for (uint32_t i = 0; i < 3; ++i) {
      // Normalising the axes keeps any scale in the anchor from stretching the arrow.
      const Vec4 a = axis(*m, i);
      m->row[i] = Vec4{a.x, a.y, a.z, 0};
    }
    p->position = origin(*m);
  }
  // Away from the bow joint 1 is given joint 0's matrix directly, as wp06_main freezes the model's
  // world matrices in the same flight values.
  if (w->flight != kOutNocked && model->joint_count > 1) *model_world_matrix(model, 1) = *m;
}

void wp06_init(PartObject* p) {
  BowShotWork* w = work(p);
  Model* model = p->model.get();
  if (w == nullptr || frame_of(p) == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    end(p);
    return;
  }
  p->flags |= kObjCameraTest;
  p->frame_hook = obj_code_register(pose_update);
  p->area_start_hook = obj_code_register(end_after_load);
  const float r = challenge_mode() ? kChallengeRadius : kRadius;
  // Both ends lie on the frame's origin with one radius, so the volume is a ball around it that
  // follows joint 0.
  part_volume_setup(p, {0, 1, 2, Vec4{0, 0, 0, 1}, r, Vec4{0, 0, 0, 1}, r, kHitKind}, frame_of(p));
  p->attack_table = part_table_copy(kTable);
  // Only fly counts this down, so time spent nocked does not shorten the flight.
  w->timer0 = kFlightFrames;
  w->stuck_in = 0;
  w->flight = kOutNocked;
  w->stuck = 0;
  w->hits = 0;
  model_hide_group(model, 1);
  // The bound centre is the address of the frame's translation, so it moves with the arrow and
  // needs no update.
  model->bound_centre = emu::to_addr(&frame_of(p)->row[3]);
  model->bound_radius = kCulling;
  model->flags |= kViewTest;
  // Numbers 1 to 4 take effects 0 to 3; an arrow of another number takes effect 4 if it comes from
  // the special bow.
  if (p->number >= 1 && p->number <= 4) {
    fx07_spawn_part_effect(p, uint8_t(p->number - 1));
  } else if (GameObject* s = shooter_of(p); s != nullptr && (view(s).flags & kSpecialBow)) {
    fx07_spawn_part_effect(p, 4);
  }
  p->player_side = 1;  // it fades by itself, and vanishes at once when it ends
  // A class 1 shooter's arrow shows from the start, while others wait for nocked to see the
  // shooter's show flag.
  if (GameObject* s = shooter_of(p); s != nullptr && s->class_id == 1) p->flags |= kObjVisible;
  part_go_routine(p, kRoutineMain);
}

void wp06_main(PartObject* p) {
  BowShotWork* w = work(p);
  GameObject* shooter = shooter_of(p);
  // must_end returns true for a null shooter, so the reads of shooter below depend on this test
  // coming first.
  if (must_end(p, shooter)) {
    end(p);
    return;
  }
  const MotionController* c = shooter->motion_links.motion_current.get();
  const uint32_t keys = c != nullptr ? part_motion_flags(c) : 0;
  hit_volume_deactivate_all(p);
  switch (p->state) {
    case kNocked:
      nocked(p, shooter, keys);
      break;
    case kFlying:
      if (challenge_mode()) stage_object_hit(p);
      // The state is read again because stage_object_hit may have stuck or dropped the arrow. An
      // enemy strike that ends the flight skips the move.
      if (p->state == kFlying && !enemy_hit(p, shooter)) fly(p);
      break;
    case kStuck:
      if (w->timer1 > 0)
        --w->timer1;
      else
        p->state = kFadeStart;
      break;
    case kDropping:
      dropping(p);
      break;
    case kFadeStart:
      // The fade length is set here because flight, waiting and dropping use timer0 for other
      // counts; the first fade step follows in the same frame.
      w->timer0 = kFadeFrom;
      p->state = kFading;
      fade_step(p);
      break;
    default:
      fade_step(p);
      break;
  }
  if (Model* model = p->model.get()) {
    // This runs after the step, so a release, strike or drop made in it takes effect on the model
    // in the same frame.
    if (w->flight == kOutNocked)
      model->flags &= ~kFrozen;
    else
      model->flags |= kFrozen;
  }
}

}  // namespace

uint16_t wp06_stuck_frames(uint8_t type, uint8_t difficulty) {
  constexpr uint16_t kType3[4] = {480, 360, 240, 240};
  // Difficulties above 3 share the last entry, so 7 gives 240 frames just as 3 does.
  if (type == 3) return kType3[std::min<uint8_t>(difficulty, 3)];
  return type == 4 ? 600 : uint16_t(kStuckOther);
}

void wp06_shooter_set(PartObject* arrow, GameObject* shooter) {
  BowShotWork* w = arrow != nullptr ? work(arrow) : nullptr;
  if (w == nullptr || shooter == nullptr) return;
  // Class and kind go in with the address, because shooter_of asks for an object that matches all
  // three.
  w->shooter = emu::to_addr(shooter);
  w->shooter_class = shooter->class_id;
  w->shooter_kind = shooter->kind;
}

// No end routine is passed, so kRoutineEnd runs the default part_routine_fade.
void wp06_run(GameObject* o) { part_kind_step(o, wp06_init, wp06_main); }
