// Kind sb03's reaction state (10): sub-states 0-3 are the player's, 4-8 lying down (long and
// short), blown away, the stagger that ends lying down and the flinch.
#include "class/c_model.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb_react.h"
#include "game/player/sb_work.h"

namespace {

// Plays a companion's reaction to a hit, one step per call. sb_react_step picks the reaction from
// sub_state; each one does its set-up while step is 0 and then runs its motion until pl_keep
// returns nonzero. Most report their end by returning 1, but the blown flight returns 0 throughout
// and moves on by writing the state word. The stagger uses that word too, to pass into the long
// lie. The long lie and the short one share down_timer, so the short one works from whatever count
// is left.
constexpr uint32_t kRoot = 0x40;
constexpr uint32_t kHitStateReacting = 0x8, kHitStateHeld = 0x20;
constexpr uint32_t kHitStatePlayerDown = 0x10;
constexpr uint16_t kLongDown = 300, kShortCut = 10;
constexpr uint8_t kBlownInvuln = 2;
constexpr uint8_t kBlownGuard = 2;  // hit guard kept while the body attack is to strike
constexpr uint8_t kBlownTargetClass = 3;
constexpr uint32_t kDownJoint = 6, kRiseJoint = 30;
constexpr uint32_t kLieRow = 5, kRiseRow = 4;
constexpr uint32_t kMotionDown = 176, kMotionRise = 145, kMotionBlown = 178;
constexpr int32_t kFacingWithin = 1024;

// The two rows of the stagger (not facing, facing) and the flinch.
struct ReactRow {
  uint8_t motion;
  uint16_t frame;
  uint16_t blend;
  int8_t push;
  uint8_t push_frames;
};
// The flinch takes everything from row 0, while the stagger uses only the motion of its row and
// gives its own push.
constexpr ReactRow kSbReactTable[2] = {{144, 0, 0, 10, 4}, {145, 0, 0, 10, 4}};

uint8_t& stage(GameObject* o) { return o->step; }

// Sphere 0 carried by the joint with one of the character's sphere offsets; the record holds
// rows 0-4, a row past it carries no offset.
void sphere_on_joint(SbWork* w, uint32_t joint, uint32_t row) {
  CollisionSphere* s = w->spheres.get();
  const Model* m = w->model.get();
  if (s == nullptr || w->sphere_count == 0 || m == nullptr) return;
  // The sphere keeps the address of the matrix, not a copy, so it follows the joint as the model
  // moves and must be set again if the model is replaced.
  s->joint = const_cast<Mat4*>(model_world_matrix(m, joint));
  const CharacterBlock* b = sb_block(w);
  const Vec4 offset = row < kPlayerSpheres ? b->coll_spheres[row] : Vec4{0, 0, 0, 0};
  collision_sphere_set_aux(w, 0, offset, 0);
}

int32_t angle_to_origin(SbWork* w) {
  const Vec4& o = pl_hit::origin(w);
  return obj_angle_to_point(w, o.x, o.z);
}

int32_t rise_end(SbWork* w) {
  if (!pl_keep(w)) return 0;
  w->busy = 0;
  return 1;
}

// Stage 0 lies down, stage 1 waits and stage 2 rises. Only the long form moves the sphere and
// loads a fresh count on entry.
int32_t down(SbWork* w, CharacterBlock* b, bool shortened) {
  switch (stage(w)) {
    case 0:
      pl_motion_start(w, kMotionDown, shortened ? 3 : 8, 0, kRoot);
      if (!shortened) sphere_on_joint(w, kDownJoint, kLieRow);
      b->hit_state |= kHitStateReacting | kHitStateHeld;
      if (shortened) {
        // A count of 250 becomes 240, but one of 10 or less is kept, so the subtraction can't wrap
        // below zero.
        if (w->sb.down_timer > kShortCut) w->sb.down_timer = uint16_t(w->sb.down_timer - kShortCut);
      } else {
        w->sb.down_timer = kLongDown;
      }
      w->busy = 1;
      b->hit_stop = pl_hit::stop_frames(w);
      stage(w) = 1;
      return 0;
    case 1: {
      pl_keep(w);
      if (w->sb.down_timer != 0) --w->sb.down_timer;
      GameObject* player = obj_player();
      const bool player_down = player && (pl_block_of(player)->hit_state & kHitStatePlayerDown);
      // The long lie ends as soon as the player is no longer down, or after 300 waiting calls at
      // the latest. The short one ignores the player and ends on the count alone; entered with 0,
      // it rises on its first waiting call.
      const bool stays = shortened ? w->sb.down_timer != 0 : w->sb.down_timer != 0 && player_down;
      if (stays) return 0;
      pl_motion_start(w, kMotionRise, 3, 0, kRoot);
      sphere_on_joint(w, shortened ? kDownJoint : kRiseJoint, kRiseRow);
      b->hit_state &= ~kHitStateHeld;
      stage(w) = 2;
      return 0;
    }
    default:
      return rise_end(w);
  }
}

int32_t blown(SbWork* w, CharacterBlock* b) {
  if (stage(w) == 0) {
    sphere_on_joint(w, kDownJoint, kLieRow);
    const int32_t a = angle_to_origin(w);
    // Angles run to 4096 a turn, so adding 2048 faces the body the other way and the mask wraps
    // it: 3000 gives 5048, then 952.
    obj_set_yaw_matrix(w, b->hit.react_side ? (a + 2048) & 0xfff : a);
    pl_motion_start(w, kMotionBlown, 3, 0, kRoot);
    w->busy = 1;
    // The flying body strikes what it meets, and may be aimed at, until it comes down.
    w->body_attack_on = 1;
    w->countdown = kBlownGuard;
    w->target_class = kBlownTargetClass;
    part_create(w, 0xff, 0, 1, 0, 0, 0);
    stage(w) = 1;
    return 0;
  }
  // Both counts are renewed on each call, so they hold for the whole flight however long the
  // motion is.
  b->invuln_timer = kBlownInvuln;
  w->countdown = kBlownGuard;
  if (pl_keep(w)) {
    w->body_attack_on = 0;
    w->countdown = 0;
    pl_state_word_set(w, 11);
  }
  return 0;
}

int32_t stagger(SbWork* w, CharacterBlock* b) {
  if (stage(w) == 0) {
    const Vec4& o = pl_hit::origin(w);
    // A zero turn step means the origin lies within 1024 units, a quarter turn, to either side.
    // The yaw is then snapped to face it exactly, or exactly away from it.
    const bool facing = obj_turn_step_to_point(w, o.x, o.z, kFacingWithin) == 0;
    b->hit.react_side = facing ? 1 : 0;
    const int32_t a = angle_to_origin(w);
    obj_set_yaw_matrix(w, facing ? a : (a + 2048) & 0xfff);
    const ReactRow& r = kSbReactTable[facing ? 1 : 0];
    pl_motion_start(w, r.motion, 0, 0, 0);
    b->hit_state |= kHitStateReacting | kHitStateHeld;
    obj_push_start(w, -12.0f, 10, kPushFromAttacker);
    w->busy = 1;
    stage(w) = 1;
    return 0;
  }
  if (!pl_keep(w)) return 0;
  w->last_hit.param17 = 0;
  // The low byte 0x0a is state 10 and the next byte 4 is the sub-state, the long lie.
  pl_state_word_set(w, 0x40a);
  return 1;
}

int32_t flinch(SbWork* w, CharacterBlock* b) {
  if (stage(w) == 0) {
    const ReactRow& r = kSbReactTable[0];
    const bool rootless = pl_hit::attr_lo(w) & 0x40;
    pl_motion_start(w, r.motion, r.blend, r.frame, rootless ? 0 : kRoot);
    b->hit_state |= kHitStateReacting;
    b->hit_stop = pl_hit::stop_frames(w);
    w->busy = 1;
    obj_push_start(w, float(r.push), r.push_frames, kPushFromAttacker);
    stage(w) = 1;
    return 0;
  }
  if (!pl_keep(w)) return 0;
  w->busy = 0;
  // Clears the whole word, where the rise drops only the held bit and leaves the reacting bit to
  // the idle reset.
  b->hit_state = 0;
  return 1;
}

}  // namespace

int32_t sb_react_step(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  // Hit stop freezes stage, counts and motion alike. The lies and the flinch set it as they start,
  // so their second stage waits until it is back to zero.
  if (b->hit_stop != 0) return 0;
  switch (w->sub_state) {
    case 4:
      return down(w, b, false);
    case 5:
      return down(w, b, true);
    case 6:
      return blown(w, b);
    case 7:
      return stagger(w, b);
    case 8:
      return flinch(w, b);
    default:
      return pl_step_routine(kPlStepSt10)(w);
  }
}
