// The event debris (class 5, kind 0x47): eight pieces thrown off joints of a source object away
// from the blow that struck it; they bounce on the floor and fade.
#include "base/calc.h"
#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/object/game_object.h"
#include "game/object/obj_angle.h"
#include "game/object/object_manager.h"
#include "game/stageobj/gear_machinery.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

// Launches eight pieces from the joints of a source object, lets them bounce, fades them together
// and frees the object. debris_init reads the source's joint positions and last hit once and fills
// one ShatterPiece per table row; debris_main does not touch the source again, so it need not
// outlive init. State 0 is the flight and state 1 the fade, with timer0 in the work block holding
// the alpha.
struct DebrisRow {
  uint8_t joint, source_joint;
  float offset[3];
  float velocity[3];
};
constexpr DebrisRow kRows[kDebrisPieces] = {{1, 13, {-4, 6.686f, -16.45f}, {-1, 18, -4}},
                                            {2, 11, {-7, 14.1f, -3.781f}, {-2, 14.1f, -4}},
                                            {3, 18, {18.02f, -35.7f, -24.1f}, {-3, 13.5f, -5}},
                                            {4, 2, {-23.9f, 19.43f, 27.89f}, {-2, 13, -2.7f}},
                                            {6, 13, {2, 6.686f, -16.45f}, {1, 17.3f, -3.2f}},
                                            {7, 11, {7, 14.1f, -3.781f}, {2, 13.8f, -3.7f}},
                                            {8, 23, {-18.02f, -23.7f, -15.1f}, {3, 13, -7}},
                                            {9, 6, {11.9f, 2.426f, 10.89f}, {1, 12.5f, -2}}};
constexpr uint8_t kBounces = 4;
constexpr float kDamping = 1.0f / 3.0f;
constexpr int16_t kFadeFrom = 128, kFadeEnd = 10, kFadeStep = 4;
constexpr uint32_t kFlaggedJoint = 5;
constexpr uint16_t kJointFlag40 = 0x40;

DebrisWork* debris_of(GameObject* o) { return reinterpret_cast<DebrisWork*>(o->extra_work.get()); }

void debris_init(GameObject* o) {
  DebrisWork* w = debris_of(o);
  GameObject* source = w ? w->source.get() : nullptr;
  Model* m = o->model.get();
  const Model* sm = obj_is_valid(source) ? source->model.get() : nullptr;
  // Without a source there is nothing to throw.
  if (sm == nullptr || m == nullptr) {
    DbgReportOnce("sobj5_47", __LINE__);
    o->routine = kRoutineEnd;
    return;
  }
  o->flags |= 0x6;
  m->bound_centre = emu::to_addr(&m->root.row[3]);
  const LastHitBlock& hit = source->last_hit;
  Mat4 away;
  // 2048 is half a turn of 4096, so the direction of the attacker's movement is reversed before it
  // turns the launch velocities.
  calc_rot_matrix_y(away,
                    angle_of_points(hit.attacker_prev_position.x, hit.attacker_prev_position.z,
                                    hit.attacker_position.x, hit.attacker_position.z) -
                        2048);
  for (uint32_t k = 0; k < kDebrisPieces; ++k) {
    const DebrisRow& r = kRows[k];
    ShatterPiece& p = w->pieces[k];
    // A row skipped just below leaves its piece zeroed, with no velocity and no bounces.
    p = ShatterPiece{};
    if (r.joint >= m->joint_count || r.source_joint >= sm->joint_count) continue;
    const Vec4 from = model_world_matrix(const_cast<Model*>(sm), r.source_joint)->row[3];
    // The offsets are added along the world axes; they do not turn with the source joint.
    shatter_joint_free(m, r.joint,
                       Vec4{from.x + r.offset[0], from.y + r.offset[1], from.z + r.offset[2], 1});
    const float vy = r.velocity[1] / 2.0f;
    // The divisor runs from 15 to 22. In the first row vy is 9, which gives between -0.6 and about
    // -0.41, enough to use up the rise in 15 to 22 steps.
    p.accel[1] = -vy / float(15 + (shatter_draw(1) & 7));
    shatter_spins(p, 48, 31, 1);
    p.bounces = kBounces;
    Vec4 v;
    // A turn about Y leaves the vertical speed alone, so the acceleration worked out from vy still
    // fits.
    Vu0ApplyMatrix(v, away, Vec4{r.velocity[0], vy, r.velocity[2] * 2.0f, 0.0f});
    p.velocity[0] = v.x;
    p.velocity[1] = v.y;
    p.velocity[2] = v.z;
  }
  if (kFlaggedJoint < m->joint_count) model_joint(m, kFlaggedJoint)->flags |= kJointFlag40;
  ++o->routine;
}

void debris_main(GameObject* o) {
  DebrisWork* w = debris_of(o);
  Model* m = o->model.get();
  if (w == nullptr || m == nullptr) return;
  if (o->state == 0) {
    shatter_parts_alpha(o, 0, shatter_part_count(o), kFadeFrom);
    for (uint32_t k = 0; k < kDebrisPieces; ++k) {
      const uint32_t j = kRows[k].joint;
      if (j >= m->joint_count) continue;
      ShatterPiece& p = w->pieces[k];
      shatter_fly(o, j, p);
      float floor = 0.0f;
      if (shatter_floor_above(o, j, p, &floor)) {
        // Each piece bounces four times. The first to touch the floor a fifth time starts the fade
        // for all eight, and the rest stop where they are because state 1 moves nothing.
        if (p.bounces == 0) {
          w->timer0 = kFadeFrom;
          o->state = 1;
          return;
        }
        shatter_land(o, j, p, floor, kDamping);
        --p.bounces;
      }
      shatter_wall(p);
    }
    return;
  }
  // Steps of 4 from 128 give 30 fading calls, the last at alpha 12. timer0 is then 8, below the
  // limit of 10, and the next call frees the object.
  if (w->timer0 >= kFadeEnd) {
    shatter_parts_alpha(o, 0, shatter_part_count(o), w->timer0);
    w->timer0 = int16_t(w->timer0 - kFadeStep);
    return;
  }
  o->routine = kRoutineFree;
  o->state = 0;
}

}  // namespace

void sobj5_47_run(GameObject* o) { sobj_kind_run(o, debris_init, debris_main); }
