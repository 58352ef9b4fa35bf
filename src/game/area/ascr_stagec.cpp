/*
 * Animates two lifts whose four leaves unfold before the platform travels. The controller advances
 * the fold, speed and height held in a lift's record, and the hinge routine turns fold and height
 * into five matrices for the stage model. Each lift's record lasts between calls, so the
 * controller's first step must run before the others to set the fold.
 */
#include "game/area/ascr_stagec.h"

#include "base/calc.h"
#include "game/flow/progress.h"
#include "game/player/player_services.h"
#include "game/record/game_record.h"
#include "game/stage/light.h"
#include "game/stage/stage_model.h"
#include "sdk/vu0_math.h"

namespace {

// The hinges' pivots, shared by both lifts.
constexpr Vec4 kPivots[4] = {
    {1399, 1625, 910, 0}, {1449, 1625, 910, 0}, {1551, 1625, 910, 0}, {1601, 1625, 910, 0}};

AscrLift g_c00{}, g_c01{};

void translated(Mat4& m, float x, float y, float z) {
  Vu0IdentityMatrix(m);
  m.row[3].x = x;
  m.row[3].y = y;
  m.row[3].z = z;
}

}  // namespace

void ascr_lift_hinges(AscrLift& lift, uint32_t slot, int16_t a, float h) {
  translated(lift.base, 0, h, 0);
  // The outer hinges turn by the angle, the inner ones twice as far the other way, so the four
  // leaves fold up in a zigzag.
  const int32_t turns[4] = {-a, 2 * a, -2 * a, a};
  // Each leaf's pivot goes to the origin, the leaf turns about y, and the pivot goes back, so the
  // hinge line itself stays put.
  for (uint32_t i = 0; i < 4; ++i) {
    Mat4& m = lift.hinge[i];
    const Vec4& p = kPivots[i];
    translated(m, -p.x, -p.y, -p.z);
    calc_rotate_matrix_y(m, m, turns[i]);
    m.row[3].x += p.x;
    m.row[3].y += p.y;
    m.row[3].z += p.z;
  }
  // Each inner leaf hangs on its outer neighbour, and the outer ones on the base.
  Vu0MultiplyMatrix(lift.hinge[0], lift.base, lift.hinge[0]);
  // Both outer matrices must take in the base before the inner ones are built from them, or the
  // inner leaves would miss the lift's height. With a = 960 an inner leaf's net turn is -960 +
  // 1920 = 960, mirroring its neighbour.
  Vu0MultiplyMatrix(lift.hinge[3], lift.base, lift.hinge[3]);
  Vu0MultiplyMatrix(lift.hinge[1], lift.hinge[0], lift.hinge[1]);
  Vu0MultiplyMatrix(lift.hinge[2], lift.hinge[3], lift.hinge[2]);
  StageModel* model = scr_slot_model(slot);
  // The matrices in the record are up to date even when the slot has no model.
  if (!model) return;
  for (uint32_t i = 0; i < 4; ++i) scr_group_set_param(model, i + 1, lift.hinge[i]);
  scr_group_set_param(model, 5, lift.base);
}

void ascr_c00_hinge_matrices(int16_t a, float h) { ascr_lift_hinges(g_c00, 0, a, h); }
void ascr_c01_hinge_matrices(int16_t a, float h) { ascr_lift_hinges(g_c01, 1, a, h); }
AscrLift& ascr_c00_lift() { return g_c00; }
AscrLift& ascr_c01_lift() { return g_c01; }

namespace {
constexpr int16_t kFoldStep = 16;
constexpr float kStartSpeed = 0.5f, kAcceleration = 0.02f, kTopSpeed = 3.0f;
constexpr uint32_t kLightKind = 2;
}  // namespace

void ascr_lift_control(ControllerState* state, AscrLift& lift, uint32_t slot, bool rise,
                       uint32_t light) {
  switch (state->step) {
    case 0:
      state->step = 1;
      lift.fold = kAscrLiftFolded;
      pl_physics_reset(&game_player(), 1);
      return;
    case 1:
      // From 960 in steps of 16 this branch runs for 60 calls, and the next call sets the leaves
      // flat and readies the motion.
      if (lift.fold > 0) {
        ascr_lift_hinges(lift, slot, lift.fold, 0);
        lift.fold = int16_t(lift.fold - kFoldStep);
        return;
      }
      ascr_lift_hinges(lift, slot, 0, 0);
      lift.speed = kStartSpeed;
      lift.acceleration = kAcceleration;
      lift.height = 0;
      state->step = 2;
      return;
    default:
      if (progress().event_frame >= kAscrLiftStopFrame) {
        state->active = 0;
        return;
      }
      const float move = rise ? lift.speed : -lift.speed;
      lift.height += move;
      ascr_lift_hinges(lift, slot, 0, lift.height);
      // The player gets the same change in height as the base, which keeps him level with it.
      game_player().position.y += move;
      light_add_param(kLightKind, light, lift.speed);
      // The speed grows after it is used, so the first moves are 0.5 and 0.52, and it levels off
      // after about 125 calls.
      if (lift.speed < kTopSpeed) lift.speed += lift.acceleration;
  }
}
