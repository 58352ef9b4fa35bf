// em29's archer steps: taking an arrow and drawing the bow, aiming with the overlay weighted by
// the target's elevation, and the shot that lets the bow back to its rest frame.
#include "class/c_motion.h"
#include "class/c_sequence.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em29.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/wpab.h"
#include "game/sound/sound_services.h"

namespace {

using act::kModeRoot;

// Motion numbers handed to act::motion_start. kAimOverlay plays on its own track over kAimMotion
// and shows only as far as its blend weight lets it.
constexpr uint32_t kDrawMotion = 25, kRestMotion = 24, kAimMotion = 26, kAimOverlay = 27,
                   kShotMotion = 80;
constexpr uint32_t kBlend = 8;
constexpr uint32_t kModeDrawBlend = 0x800, kTrackOverlay = 2;
constexpr int32_t kHoldFrame = 31, kDrawnFrame = 80;
constexpr uint32_t kStringSound = 0x2e000202, kStringJoint = 24;
constexpr int32_t kAimTurn = 12;
constexpr int32_t kNormalSpeed = 0x100;

// Null for a missing controller or one whose kind is not 1, since only kind 1 may be cast to the
// layered type. Callers must test the result before setting speeds or weights.
MotionControllerLayers* layers(GameObject* o) {
  MotionController* c = act::controller(o);
  return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}

// The archer's steps play track 0 at normal speed whatever an earlier step left there.
MotionControllerLayers* normal_speed(GameObject* o) {
  MotionControllerLayers* l = layers(o);
  if (l != nullptr) motion_set_speed(l, kNormalSpeed, 0);
  return l;
}

void string_sound(GameObject* o) {
  Vec4 at = o->position;
  joint_world_position(o, uint16_t(0x8000 | kStringJoint), &at);
  se_request(kStringSound, 0, &at, 0, 0, 0, 0);
}

}  // namespace

// Step 0 starts the draw and asks for the arrow; later calls advance the motion and the bow's own
// sequence. In this state e->parameter is 0 while the bow is still being drawn and 1 once its
// sequence has ended.
void em29_take_arrow(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em29KindWork& w = em29_kw(o);
  MotionControllerLayers* l = normal_speed(o);
  if (e->step == 0) {
    e->parameter = 0;
    act::motion_start(e, kDrawMotion, kBlend, 0, kModeDrawBlend);
    e->busy = 1;
    w.aim_stage = 1;
    w.arrow_held = 0;
    // Step stays 0 and busy is cleared, so em29_main lets em29_think run again. With aim_stage
    // back at 0 it chooses this state anew.
    if (wpab_spawn(e) == nullptr) {
      // No arrow: the next think tries again.
      e->busy = 0;
      w.aim_stage = 0;
      return;
    }
    e->step = 1;
    return;
  }
  const bool ended = act::motion_advance(e);
  if (l != nullptr && e->parameter == 0) {
    const int32_t f = act::motion_frame(e);
    // An exact match, so the hold and its sound happen on the one call that sees frame 31. An odd
    // speed left on track 0 could step over it, which is why normal_speed runs first.
    if (f == kHoldFrame) {
      w.arrow_held = 1;
      w.string_sound = 1;
      string_sound(e);
    }
    if (f >= kDrawnFrame) {
      w.bow_drawn = 1;
      if (SequencePlayer* bow = em29_bow(e)) {
        seq_advance(bow, 1);
        if (seq_is_at_end(bow)) e->parameter = 1;
      }
    }
  }
  if (!ended) return;
  // aim_stage is still 1 here, and that sends the next think to em29_aim.
  e->step = 0;
  e->busy = 0;
}

void em29_aim(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em29KindWork& w = em29_kw(o);
  MotionControllerLayers* l = normal_speed(o);
  if (e->step == 0) {
    if (w.aim_stage == 0) {
      act::motion_start(e, kRestMotion, kBlend, 0, kModeRoot);
    } else if (l != nullptr) {
      // The weight is taken once, when the aim starts. Later calls set the same stored value
      // again, so until the next start only the heading follows the target.
      w.aim_weight = em29_aim_weight(e);
      act::motion_start(e, kAimMotion, kBlend, 0, kModeRoot);
      act::motion_start(e, kAimOverlay, kBlend, 0, kTrackOverlay);
      motion_set_blend_weight(l, w.aim_weight, kTrackOverlay);
      // em29_think asks for a shot only at stage 2, so no arrow leaves before the overlay has been
      // started.
      w.aim_stage = 2;
    }
    e->busy = 1;
    e->step = 1;
    return;
  }
  if (w.aim_stage != 0) {
    if (l != nullptr) motion_set_blend_weight(l, w.aim_weight, kTrackOverlay);
    obj_turn_toward(e, e->target_angle, kAimTurn);
  }
  MotionController* c = act::controller(e);
  if (c != nullptr) motion_ops(c).keep(c, kTrackOverlay);
  if (!act::motion_advance(e)) return;
  e->step = 0;
  e->busy = 0;
}

void em29_shoot(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em29KindWork& w = em29_kw(o);
  normal_speed(o);
  if (e->step == 0) {
    e->parameter = 0;
    act::motion_start(e, kShotMotion, kBlend, 0, kModeRoot);
    e->busy = 1;
    w.shooting = 1;
    w.bow_drawn = 0;
    w.string_sound = 0;
    e->step = 1;
    return;
  }
  // The bow runs back one frame a call beside the body's motion, and e->parameter becomes 1 at its
  // first frame to stop the rewinding.
  if (SequencePlayer* bow = em29_bow(e); bow != nullptr && e->parameter == 0) {
    seq_rewind(bow, 1);
    seq_apply(bow);
    if (seq_is_at_start(bow)) e->parameter = 1;
  }
  if (!act::motion_advance(e)) return;
  e->step = 0;
  e->busy = 0;
  // With both fields at 0 the next think goes back to taking an arrow.
  w.aim_stage = 0;
  w.shooting = 0;
}
