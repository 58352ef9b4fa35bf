// The lock search: which way to look, which volumes of the frame's hit-volume list may be locked,
// the five ways to score them, and the range and line tests a candidate must pass.
#include <cmath>
#include <iterator>

#include "base/calc.h"
#include "class/c_pause.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kSysAutoMode = 0x8000;
constexpr uint32_t kVolumeClose = 0x10000000;
constexpr uint32_t kVolumeStage = 0x20000000;
constexpr uint32_t kVolumeAround = 0x40000000;
constexpr uint32_t kVolumeMain = 0x80000000;
constexpr uint16_t kObjLockable = 0x4;  // the object takes part in collisions
constexpr uint32_t kLineMask = 0x101;
// The running attacks' hit kind: while one runs, the search looks ahead of the run.
constexpr uint8_t kFrontActionCode = 82;
constexpr float kStickFar = 6.5f;
constexpr float kCloseRange = 270.0f;
constexpr float kStageRange = 300.0f;
constexpr uint16_t kAnyRangeArea = 0xa02;
constexpr uint8_t kClipTestedKind = 238;
constexpr float kClipSphereRadius = 35.0f;
constexpr uint16_t kLockFaceStep = 144;
constexpr uint16_t kLockFaceLeft = 2048;
constexpr uint8_t kPrevTargetFrames = 5;
constexpr float kNoBestDistance = 5000.0f;
constexpr uint8_t kClassCompanion = 1;
constexpr uint8_t kClassEnemy = 2;
constexpr uint32_t kEnemyHeightFilter = 0x1000;

// The best candidate so far and the rules it was judged by. One record goes through both scans of
// a search, so the second scan's candidates must beat what the first one found. A null object
// means nothing has been accepted yet.
struct LockSearch {
  GameObject* object = nullptr;
  Vec4* centre = nullptr;
  HitVolume* volume = nullptr;
  float distance = kNoBestDistance;
  float score = 0.0f;
  uint32_t required = 0;
  uint32_t excluded = 0;
  int32_t angle = 0;
  LockMode mode = kLockModeFacing;
};

// Priority terms of modes 1-3 by priority 1-4: added when the distance exceeds the threshold.
struct PriorityTerms {
  float threshold[4];
  float added[4];
};
// Lower scores win here, so the additions favour high priorities. At distance 120, priority 1
// scores 420, priority 2 scores 220, priority 3 stays at 120 and priority 4 gets -30.
constexpr PriorityTerms kNearestTerms = {{80, 100, 0, 0}, {300, 100, 0, -150}};
constexpr PriorityTerms kFrontTerms = {{0, 150, 0, 0}, {-1000, -100, 0, 50}};
constexpr PriorityTerms kFacingTerms = {{75, 110, 0, 0}, {-9000, -6000, 0, 3000}};

float priority_term(const PriorityTerms& t, uint8_t p, float d) {
  // A priority outside 1-4 has no table entry, so it gets no term instead of an index outside the
  // arrays.
  if (p < 1 || p > 4) return 0.0f;
  return d > t.threshold[p - 1] ? t.added[p - 1] : 0.0f;
}

// The limits must ascend, as the first one above v decides. A value equal to a limit falls into
// the next bucket, and one at or past the last limit gives 0.
int32_t bucket(float v, const float (&limits)[5], const int32_t (&values)[5]) {
  for (size_t i = 0; i < std::size(limits); ++i)
    if (v < limits[i]) return values[i];
  return 0;
}

// The mode's score of a candidate, or false when the mode rejects it outright.
bool score_of(GameObject* player, const LockSearch& s, GameObject* object, float a, float d,
              float centre_y, float* out) {
  const CharacterBlock* b = pl_block_of(player);
  const uint8_t p = object->target_class;
  switch (s.mode) {
    case kLockModeDirection:
      // Only candidates within 512 of 4096 angle units, an eighth of a turn, are scored, and the
      // target just left is barred so that a switch moves on. Angle 100 at distance 200 gives 412
      // + 100 = 512.
      if (object == b->lockon_previous.get() || a > 512) return false;
      *out = 512 - a + (d < 500 ? float(int32_t((500 - d) / 3)) : 0.0f);
      return true;
    case kLockModeNearest: {
      const uint32_t f = b->lockon_flags;
      const bool previous = object == b->lockon_previous.get();
      const bool enemy = object->class_id == kClassEnemy;
      if (f & kLockNearestStrict) {
        // The strict search rejects priorities below 3 and these two enemy kinds outright, so they
        // are not taken even when nothing else is in reach.
        if (p < 3 || (enemy && (object->kind == 37 || object->kind == 38))) return false;
      }
      // A very poor score instead of a rejection: the previous target loses to ordinary candidates
      // but can still be taken when it is the only one.
      if ((f & kLockAvoidPrevious) && previous) {
        *out = 100000.0f;
        return true;
      }
      if (f & kLockNearestStrict) {
        if (previous) {
          *out = 10000.0f;
          return true;
        }
        // Enemies of the height filter far above or below the player come last.
        const float rise = centre_y - player->position.y;
        // 11000 puts these behind even the previous target's 10000, yet still leaves them as a
        // last choice.
        if (enemy && (pl_enemy_flag_word(object) & kEnemyHeightFilter) &&
            (rise < 20.0f || rise > 150.0f)) {
          *out = 11000.0f;
          return true;
        }
      }
      *out = d + priority_term(kNearestTerms, p, d);
      return true;
    }
    case kLockModeFront: {
      // Nearness counts double inside an angle of 384. For priority 3 at distance 100, half is
      // 100: an angle of 84 scores 200 + 300 = 500, an angle of 400 only 100.
      const float half = d < 300 ? float(int32_t((300 - d) / 2)) : 0.0f;
      *out = (a < 384 ? 2 * half + 384 - a : half) + priority_term(kFrontTerms, p, d);
      return true;
    }
    // Closeness outweighs the angle, which gives at most 2048. At distance 300 and angle 500,
    // priority 3 scores 1548 + 3000 = 4548, and priority 4 gets 3000 more.
    case kLockModeFacing:
      *out = 2048 - a + (d < 400 ? float(int32_t((400 - d) * 30)) : 0.0f) +
             priority_term(kFacingTerms, p, d);
      return true;
    // Angle 100 falls in the second bucket (30), distance 250 in the third (20), and priority 4
    // adds 10, for a score of 60.
    case kLockModeAround: {
      static constexpr float kAngles[5] = {64, 128, 256, 512, 1024};
      static constexpr float kDistances[5] = {100, 200, 300, 400, 500};
      static constexpr int32_t kValues[5] = {40, 30, 20, 10, 5};
      *out = float(bucket(a, kAngles, kValues) + bucket(d, kDistances, kValues) + (p - 3) * 10);
      return true;
    }
  }
  return false;
}

// Whether the candidate's score replaces the best one (before the range and line tests).
bool beats(const LockSearch& s, float score) {
  switch (s.mode) {
    // The only mode where the lower score wins; on a tie the earlier candidate stays.
    case kLockModeNearest:
      return s.object == nullptr || s.score > score;
    // There is no test for an empty best here, so a candidate has to score above the starting 0.
    // Priority 1 dead ahead at distance 200 gets 2048 + 6000 - 9000 = -952 and is not taken.
    case kLockModeFacing:
      return score > s.score;
    // On a tie the later candidate replaces the earlier one.
    default:
      return s.object == nullptr || score >= s.score;
  }
}

// The score is compared before the range and line tests, so a beaten candidate costs no collision
// query. The record changes only after all tests pass; otherwise a candidate behind a wall could
// shut out a visible one with a lower rank.
void consider(GameObject* player, LockSearch& s, HitVolume* v) {
  GameObject* object = v->owner.get();
  Vec4& centre = v->world_start;
  const Vec4& ref = pl_lock_ref_point(player);
  const float d = calc_vec_distance(ref, centre);
  const float a = float(angle_diff_to_point(s.angle, ref.x, ref.z, centre.x, centre.z));
  float score = 0.0f;
  if (!score_of(player, s, object, a, d, centre.y, &score)) return;
  if (!beats(s, score)) return;
  if (s.mode != kLockModeAround) {
    if (!pl_lock_in_range(player, object, d, v->flags)) return;
    if (!pl_lock_line_clear(player, centre)) return;
  }
  s.object = object;
  s.centre = &centre;
  s.volume = v;
  s.distance = d;
  s.score = score;
}

// This exempts an object from the class filter of scan only. It must still have a priority, the
// collision flag and the required volume bits.
bool always_taken(const GameObject* o) {
  return o->class_id == kClassCompanion && o->kind == 3 && o->sub == 1;
}

void scan(GameObject* player, LockSearch& s, uint8_t cls_a, uint8_t cls_b) {
  HitVolumePool* pool = hit_volume_pool();
  for (uint32_t i = 0; i < pool->active_count; ++i) {
    HitVolume* v = pool->active[i].get();
    if (v == nullptr) continue;
    // All the required bits must be present, while a single excluded bit is enough to drop the
    // volume.
    if ((v->flags & s.required) != s.required || (v->flags & s.excluded)) continue;
    GameObject* o = v->owner.get();
    if (o == nullptr) continue;
    if (o->class_id != cls_a && o->class_id != cls_b && !always_taken(o)) continue;
    if (o->target_class == 0 || !(o->flags & kObjLockable)) continue;
    consider(player, s, v);
  }
}

void choose_mode(GameObject* player, CharacterBlock* b, LockSearch& s) {
  s.angle = player->angles.y & 0xfff;
  // The order of these tests is the rule: the strict flag and the automatic mode override the
  // around search, which in turn overrides the button and the sticks.
  if ((b->lockon_flags & kLockNearestStrict) || (state_word_a() & kSysAutoMode)) {
    s.mode = kLockModeNearest;
  } else if (b->lockon_flags & kLockAround) {
    s.mode = kLockModeAround;
  } else if (b->player_flags & kPlLockButtonHeld) {
    if (b->lockon_flags & kLockSwitch) {
      // The switch bit is used up by the search it was set for, so a later search does not reuse
      // an old right-stick direction.
      b->lockon_flags &= ~kLockSwitch;
      s.mode = kLockModeDirection;
      s.angle = b->stick_goal_r.goal_angle & 0xfff;
    } else {
      s.mode = kLockModeNearest;
    }
  } else if (pl_actor(player)->action_code == kFrontActionCode) {
    // Tested ahead of the stick, so this action searches along the facing even while the left
    // stick is pushed elsewhere.
    s.mode = kLockModeFront;
  } else if (b->stick_goal.deflection > kStickFar) {
    s.mode = kLockModeFront;
    s.angle = b->stick_goal.goal_angle & 0xfff;
  } else {
    s.mode = kLockModeFacing;
  }
}

void take(CharacterBlock* b, const LockSearch& s) {
  b->lockon_flags |= kLockOn;
  b->face_step = kLockFaceStep;
  // face_left begins at half a turn, so pl_lockon_face returns a non-zero amount for a new lock
  // until a facing update has replaced it.
  b->face_left = kLockFaceLeft;
  b->lockon_target = s.object;
  b->lock_point = s.centre;
  b->lock_volume = s.volume;
  b->lock_dist = s.distance;
  b->prev_target_timer = kPrevTargetFrames;
  // Remembered so that priority_holds can notice a later drop in the target's class.
  b->lock_priority = s.object->target_class;
  // A one-time order: it turns into the hold of this lock and does not carry over to the next.
  if (b->lockon_flags & kLockMakeHeld) {
    b->lockon_flags &= ~kLockMakeHeld;
    b->lockon_flags |= kLockHeld;
  }
}

}  // namespace

void pl_lockon_search(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // The request is used up whether or not anything is found, and the record is emptied first, so a
  // failed search leaves no part of an old lock behind.
  b->lockon_flags &= ~kLockSearch;
  b->lockon_target = {};
  b->lock_point = {};
  b->lock_volume = {};
  b->lock_dist = 0.0f;
  LockSearch s;
  choose_mode(player, b, s);
  if (b->lockon_flags & kLockClass2) {
    s.required = kVolumeStage;
    scan(player, s, 5, 6);
  } else if (b->lockon_flags & kLockAround) {
    s.required = kVolumeAround;
    scan(player, s, 5, 6);
  } else {
    s.required = kVolumeMain;
    s.excluded = kVolumeStage | kVolumeAround;
    // Enemies go first and classes 5 and 6 then compete with the best of them. On equal scores the
    // nearest and facing modes keep the enemy, while the direction and front modes take the later
    // object.
    scan(player, s, kClassEnemy, kClassEnemy);
    scan(player, s, 5, 6);
  }
  if (s.object && s.volume) take(b, s);
}

bool pl_lock_in_range(GameObject*, GameObject* object, float d, uint32_t attributes) {
  // Tested first, so the short range of such volumes also binds enemies and the automatic mode,
  // which otherwise have no distance limit here.
  if (attributes & kVolumeClose) return d < kCloseRange;
  if (state_word_a() & kSysAutoMode) return true;
  if (object->class_id == kClassEnemy || object->class_id == kClassCompanion) return true;
  if (object->class_id >= 5 && object->kind == kClipTestedKind) {
    const Model* m = object->model.get();
    if (m == nullptr) return false;
    Vec4 centre;
    Vu0ApplyMatrix(centre, m->root, Vec4{0.0f, -33.0f, 0.0f, 1.0f});
    // The radius goes into w after the transform, which fills the whole vector. This kind is
    // judged by the clip planes alone, with no distance limit.
    centre.w = kClipSphereRadius;
    return Vu0SphereOutsideClipPlanes(centre) == 0;
  }
  return d < kStageRange || g_AreaState.area == kAnyRangeArea;
}

bool pl_lock_line_clear(GameObject* player, const Vec4& centre) {
  // An around search that the strict flag or the automatic mode has turned to nearest scoring
  // still reaches this test from consider, and skips the line here.
  if (pl_block_of(player)->lockon_flags & kLockAround) return true;
  CollisionWorld* world = collision_world();
  if (world == nullptr) return true;
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, pl_lock_ref_point(player));
  collision_probe_set_end(body, centre);
  Vec4 hit, plane;
  uint32_t mask = kLineMask;
  return collision_segment_test(body, world, &hit, &plane, &mask) == 0;
}
