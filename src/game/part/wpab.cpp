// Kind 0xab: the archer's arrow. Held on the string until loosed, it flies straight for up to 180
// frames; it sticks in a wall or in what it struck (riding on the struck character's joint),
// glances off a guard and drops, or is cut down.
#include "game/part/wpab.h"

#include "base/calc.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wpa_parts.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

static_assert(sizeof(BowArrowWork) == kArrowBowPartWork);

constexpr uint8_t kKind = 0xab;
constexpr uint8_t kNocked = 0, kFlying = 1, kStuck = 2, kDropping = 3;
constexpr uint8_t kInWall = 0, kWallWait = 1, kInTarget = 2, kRiding = 3;
constexpr uint32_t kHandJoint = 26;
constexpr int32_t kNockTurn = 0xc06;
constexpr Vec4 kNockOffset{0.0f, -1.5f, 1.05f, 1.0f};
constexpr Vec4 kSoundPoint{0.0f, 0.0f, 108.0f, 1.0f};
constexpr Vec4 kTipAhead{0.0f, 0.0f, 90.0f, 0.0f};
constexpr Vec4 kRideOffset{0.0f, 0.0f, -45.0f, 0.0f};
// At 25 a step, 180 flying steps carry the arrow at most 4500 units.
constexpr float kSpeed = 25.0f, kDropStep = 8.333333f;
constexpr uint32_t kFlightFrames = 180, kStuckFrames = 180;
constexpr uint16_t kDropFrames = 60;  // it ends once this many have passed
constexpr int16_t kDropSpin = 16;
constexpr uint16_t kRideHideAfter = 4;
constexpr uint32_t kFlightMask = 0x10001, kFloorMask = 0x1;
constexpr uint32_t kSoundFlight = 0x2f000202, kSoundWall = 0x2b000202, kSoundCut = 0x2d000202;
constexpr uint32_t kSoundKeep = 0x4;
constexpr uint32_t kGuarded = 0x8;
constexpr uint32_t kChallengeMode = 0x1000;
constexpr uint8_t kArcherStruck = 3;
constexpr uint16_t kAreaRaft = 0xa02;
constexpr float kNearestStart = 1000000.0f;

constexpr AttackRecord kArrowRows[] = {
    {0, 5, 90, 10, 20, 0, 1, 1, 1, 0x2a000202, 0, 0x10},
    kAttackEnd,
};

// The joint an arrow rides on by the struck character's kind and the joint nearest the hit; past
// a list it rides on joint 0.
constexpr uint8_t kMap0[] = {0,  1,  2,  2,  2,  5,  6,  6,  6,  9,  10, 10, 10, 10, 14,
                             14, 14, 14, 19, 19, 19, 19, 19, 19, 19, 25, 26, 27, 28, 30,
                             31, 31, 31, 31, 31, 14, 9,  9,  9,  9,  9,  9,  9};
constexpr uint8_t kMap1[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 10, 10, 10,
                             14, 15, 15, 17, 18, 19, 19, 10, 10, 10, 10, 10, 10};
constexpr uint8_t kMap2[] = {0,  1,  2,  2,  2,  5,  6,  6,  6,  9,  10, 10, 10, 10, 14, 14,
                             14, 18, 18, 19, 19, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
struct JointMap {
  const uint8_t* entries;
  uint32_t count;
};
// Indexed by the struck character's kind; kinds 2 and 3 share one list. The counts differ between
// lists, so the joint must be checked against the chosen list's count.
constexpr JointMap kJointMaps[4] = {{kMap0, std::size(kMap0)},
                                    {kMap1, std::size(kMap1)},
                                    {kMap2, std::size(kMap2)},
                                    {kMap2, std::size(kMap2)}};

BowArrowWork* work(PartObject* p) { return wpen::work_of<BowArrowWork>(p, "game\\part\\wpab"); }

// The archer is kept as a bare address that doesn't show when the object goes away, so it is
// checked again on each use.
GameObject* archer_of(PartObject* p) {
  GameObject* a = emu::to_ptr<GameObject>(work(p)->archer);
  return a != nullptr && obj_is_valid(a) ? a : nullptr;
}

const ArcherKindWork* archer_work(const GameObject* a) {
  return a != nullptr ? reinterpret_cast<const ArcherKindWork*>(a->extra_work.get()) : nullptr;
}

// The arrow's own address is the sound's source key. flight_sound_stop passes the same key, so it
// stops this arrow's flight sound and not another's.
void sound(PartObject* p, uint32_t id, const Vec4& at, uint32_t flags = 0) {
  se_request(id, int32_t(emu::to_addr(p)), &at, flags, 0, 0, 0);
}
Vec4 sound_point(const PartObject* p) { return wpen::through(wpen::pose(p), kSoundPoint); }
void flight_sound_stop(PartObject* p) { se_stop(kSoundFlight, int32_t(emu::to_addr(p))); }

// Hides the arrow and starts its end routine, but leaves volumes and flight sound as they are; a
// caller that ends an arrow in flight must see to those itself.
void end(PartObject* p) {
  p->flags &= uint16_t(~kObjVisible);
  part_go_routine(p, kRoutineEnd);
}

void volumes_set(PartObject* p, bool on) {
  part_volume_set(p, 0, on);
  part_volume_set(p, 1, on);
}

void volumes_follow(GameObject* o) { hit_volume_update(o); }

void init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  p->routine = kRoutineMain;
  p->frame_hook = obj_code_register(volumes_follow);
  // Both volumes get the same shape: start and end coincide 54 units along the arrow with radius
  // 32, which makes a ball rather than a capsule.
  const Mat4* frame = part_joint_frame(p, 0);
  for (uint32_t i = 0; i < p->hit_volume_count; ++i)
    part_volume_setup(p,
                      PartVolume{uint8_t(i),
                                 1,
                                 1,
                                 {0, 0, 54, 1},
                                 32.0f,
                                 {0, 0, 54, 1},
                                 32.0f,
                                 uint8_t(i == 1 ? 0 : 2),
                                 0},
                      frame);
  // Without a table copy the attack is simply not loaded; the rest of the set-up goes on.
  if (const AttackRecord* t = part_table_copy(kArrowRows)) part_attack_load(p, &p->attack, t, 0);
  if (Model* m = p->model.get()) {
    if (const Mat4* j0 = model_world_matrix(m, 0)) m->bound_centre = emu::to_addr(&j0->row[3]);
    m->bound_radius = 100.0f;
    m->flags |= kModelFlagAlwaysClip;
    model_show_only_group(m, 0);
  }
  work(p)->stuck_joint = 0;
  work(p)->spare = 0;
  fx07_spawn_part_effect(p, 5);
}

// On the string: the arrow lies along the drawing hand, turned a quarter about its y axis.
void nocked(PartObject* p) {
  GameObject* archer = archer_of(p);
  if (archer == nullptr) {
    end(p);
    flight_sound_stop(p);
    return;
  }
  const ArcherKindWork* aw = archer_work(archer);
  // If the hand has no matrix, the arrow keeps its last position and angles for this step.
  if (const Mat4* hand = part_joint_frame(archer, kHandJoint)) {
    Mat4 turn, m;
    calc_rot_matrix_y(turn, kNockTurn);
    Vu0MultiplyMatrix(m, *hand, turn);
    p->position = wpen::through(m, kNockOffset);
    // The arrow's own angles carry the turn: pitch and yaw of its axis.
    const uint32_t angles = calc_vec_to_angles(m.row[2]);
    // The packed result holds x in the low 16 bits and y in the high ones: 0x01000040 gives x 0x40
    // and y 0x100. Roll is set to 0.
    p->angles = AngleVec{int16_t(angles & 0xffff), int16_t(angles >> 16), 0};
  }
  if (aw != nullptr && aw->arrow_held != 0)
    p->flags |= kObjVisible;
  else
    p->flags &= uint16_t(~kObjVisible);
  // Clearing the sub-state makes the next step run the one-time set-up in fly.
  if (aw != nullptr && aw->shooting != 0) {
    p->state = kFlying;
    p->sub_state = 0;
    sound(p, kSoundFlight, sound_point(p));
  }
  // Comes after the launch test on purpose of order: an archer struck in the very step of the shot
  // still takes the arrow along, and the sound just begun is stopped. Once flying, the arrow no
  // longer looks at its archer.
  if (archer->state == kArcherStruck || wpen::ending(archer)) {
    end(p);
    flight_sound_stop(p);
  }
}

bool end_check(PartObject* p);

// Moves the arrow one step and then settles what it met. A wall hit doesn't return early, so the
// tests after it can replace its result: being struck comes first, then having struck something,
// then the wall.
void fly(PartObject* p) {
  BowArrowWork* w = work(p);
  if (p->sub_state == 0) {
    p->sub_state = 1;
    w->counter = kFlightFrames;
    volumes_set(p, true);
  }
  // The old value is tested, so 180 steps move the arrow and the 181st ends it.
  if (w->counter-- == 0) {
    end(p);
    hit_volume_deactivate_all(p);
    flight_sound_stop(p);
    return;
  }
  // Direction is worked out anew from the arrow's angles in each step. Nothing in flight changes
  // those angles, so the path stays straight.
  const Mat4 before = wpen::pose(p);
  const Vec4 axis = wpen::turned(before, Vec4{0, 0, 1, 0});
  w->velocity = Vec4{axis.x * kSpeed, axis.y * kSpeed, axis.z * kSpeed, 0.0f};
  const Vec4 from = p->position;
  p->position.x += w->velocity.x;
  p->position.y += w->velocity.y;
  p->position.z += w->velocity.z;
  const Vec4 ahead = wpen::turned(before, kTipAhead);
  Vec4 hit{}, normal{};
  // The line tested starts 90 units ahead of the place before this move, which reaches past the 25
  // units just covered, and runs back to prev_position.
  if (wpen::segment_hit(Vec4{from.x + ahead.x, from.y + ahead.y, from.z + ahead.z, 1.0f},
                        p->prev_position, kFlightMask, &hit, &normal)) {
    p->state = kStuck;
    p->sub_state = kInWall;
    fx00_spawn_sparks_dir(hit, normal);
    sound(p, kSoundWall, hit);
    flight_sound_stop(p);
  }
  if (p->hits_taken != 0) {
    end(p);
    hit_volume_deactivate_all(p);
    fx06_spawn(p->position, 0, 300);
    sound(p, kSoundCut, sound_point(p));
    flight_sound_stop(p);
    if (g_System.state_a & kChallengeMode) fx06_challenge_mark_11(p);
  } else if (p->hits_dealt != 0) {
    // A guarded hit makes the arrow drop with its volumes off at once. Otherwise it sticks, and
    // its volumes are switched off by the first step of stuck.
    if (p->struck_volume_flags & kGuarded) {
      p->state = kDropping;
      p->sub_state = 0;
      hit_volume_deactivate_all(p);
    } else {
      p->state = kStuck;
      p->sub_state = kInTarget;
      // The target may already be ending from this hit or another; then the arrow ends now instead
      // of sticking.
      end_check(p);
    }
    flight_sound_stop(p);
  }
  sound(p, kSoundFlight, sound_point(p), kSoundKeep);
}

// The struck object while it is still one (its routine and model may have gone since).
GameObject* struck_of(const PartObject* p) {
  GameObject* s = p->struck.get();
  return s != nullptr && obj_is_valid(s) ? s : nullptr;
}

bool character(const GameObject* o) { return o->class_id == 0 || o->class_id == 1; }

// Decides how the arrow stays on what it struck. Classes 3 and 4 end it, other non-characters hold
// it at the contact point, and characters get a joint for ride to follow.
void take_hold(PartObject* p, GameObject* s) {
  BowArrowWork* w = work(p);
  if (s->class_id == 3 || s->class_id == 4) {
    end(p);
    return;
  }
  if (!character(s)) {
    w->stuck_joint = 0;
    p->position = p->contact_point;
    return;
  }
  const Model* m = s->model.get();
  uint32_t nearest = 0;
  float best = kNearestStart;
  // Plain search for the joint closest to the contact point. The strict comparison lets the lower
  // joint win a tie, and a character without a model leaves joint 0.
  for (uint32_t j = 0; m != nullptr && j < m->joint_count; ++j) {
    const float d = wpen::distance(wpen::joint_point(s, j), p->contact_point);
    if (d < best) {
      best = d;
      nearest = j;
    }
  }
  w->stuck_joint = 0;
  // For kind 0, nearest joint 7 gives joint 6. A kind of 4 or more, or a joint past the list,
  // keeps the 0 set above.
  if (s->kind < std::size(kJointMaps) && nearest < kJointMaps[s->kind].count)
    w->stuck_joint = kJointMaps[s->kind].entries[nearest];
}

void ride(PartObject* p) {
  BowArrowWork* w = work(p);
  GameObject* s = struck_of(p);
  if (s == nullptr) {
    end(p);
    return;
  }
  if (character(s)) {
    // A character at exactly 0 hit points still carries the arrow; it ends from -1 down.
    if (static_cast<const ActorObject*>(s)->hp < 0) {
      end(p);
      return;
    }
    const Vec4 at = wpen::joint_point(s, uint32_t(w->stuck_joint));
    const Vec4 back = wpen::turned(wpen::pose(p), kRideOffset);
    // The origin is set 45 units behind the joint along the arrow's own axis. The angles are left
    // alone, so the arrow follows the joint's place but not its turning.
    p->position = Vec4{at.x + back.x, at.y + back.y, at.z + back.z, 1.0f};
    if (w->ridden++ > kRideHideAfter) p->flags |= kObjHidden;
  } else if (g_AreaState.area == kAreaRaft) {
    end(p);
    return;
  }
  // Starting at 180, the count lets 180 riding steps pass and ends the arrow on the 181st.
  if (w->frames-- == 0) end(p);
}

// The arrow ends when what it struck is gone, ending or without a model.
bool end_check(PartObject* p) {
  // An arrow with no struck object, such as one in a wall, is left to its own counter.
  GameObject* s = p->struck.get();
  if (s == nullptr) return false;
  if (obj_is_valid(s) && !wpen::ending(s) && s->model.get() != nullptr) return false;
  end(p);
  return true;
}

// Each resting place has a first step that sets the counter and switches the volumes off, then a
// waiting step that counts down.
void stuck(PartObject* p) {
  BowArrowWork* w = work(p);
  switch (p->sub_state) {
    case kInWall:
      p->sub_state = kWallWait;
      w->counter = kStuckFrames;
      volumes_set(p, false);
      break;
    case kWallWait:
      if (w->counter-- == 0) end(p);
      break;
    case kInTarget:
      p->sub_state = kRiding;
      w->frames = kStuckFrames;
      w->ridden = 0;
      volumes_set(p, false);
      p->flags |= kObjHidden;
      // If the struck object is no longer valid, no hold is taken and the end_check below ends the
      // arrow in this same step.
      if (GameObject* s = struck_of(p)) take_hold(p, s);
      break;
    default:
      ride(p);
      break;
  }
  // Skipped once a step above has already sent the arrow to its end routine.
  if (p->routine == kRoutineMain) end_check(p);
}

// Sinks at a steady 8.33 a step, with no gathering speed, while rolling. Meeting the floor ends
// it; failing that, the count does on the 62nd step, after about 517 units.
void drop(PartObject* p) {
  BowArrowWork* w = work(p);
  if (p->sub_state == 0) {
    p->sub_state = 1;
    w->frames = 0;
  }
  p->angles.z = int16_t((p->angles.z + kDropSpin) & kAngleMask);
  p->position.y -= kDropStep;
  const Vec4 ahead = wpen::turned(wpen::pose(p), kTipAhead);
  const Vec4 from = p->prev_position;
  Vec4 hit{}, normal{};
  // The tested line runs from 90 units ahead of prev_position to the lowered origin, against the
  // floor mask alone, so walls don't stop a dropping arrow.
  if (wpen::segment_hit(Vec4{from.x + ahead.x, from.y + ahead.y, from.z + ahead.z, 1.0f},
                        p->position, kFloorMask, &hit, &normal)) {
    end(p);
    return;
  }
  if (w->frames++ > kDropFrames) end(p);
}

void main_step(PartObject* p) {
  switch (p->state) {
    case kNocked:
      nocked(p);
      break;
    case kFlying:
      fly(p);
      break;
    case kStuck:
      stuck(p);
      break;
    default:
      drop(p);
      break;
  }
}

}  // namespace

void wpab_run(GameObject* part) { part_kind_step(part, init, main_step); }

PartObject* wpab_spawn(GameObject* archer) {
  PartObject* p = part_spawn(archer, kKind, 0, 0, 0, kCreateBuildModel);
  if (p == nullptr) return nullptr;
  // Must be set before the first nocked step, which ends an arrow that has no valid archer. init
  // doesn't read it.
  work(p)->archer = emu::to_addr(archer);
  return p;
}
