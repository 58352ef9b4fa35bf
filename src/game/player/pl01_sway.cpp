// The chain-weapon character's sway joint (23): a point that lags behind its goal in joint 10's
// frame, bobbing on a random cycle, and the joint turned toward it about Y.
#include <cmath>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_pchain_vec.h"
#include "class/c_system.h"
#include "game/object/game_object.h"
#include "game/player/pl01_state.h"
#include "game/player/player_state_words.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kSwayJoint = 23;
constexpr uint32_t kParentJoint = 10;
constexpr float kMaxLag = 35.0f;
constexpr float kPull = 0.05f;
constexpr float kDamping = 0.9f;
// Speed per bob level; the minus sign moves the point against joint 10's X axis. The highest peak
// is 12, which gives a speed of 1.08.
constexpr float kBobScale = -0.09f;

uint32_t bob_random() { return frand_step(g_System.fast_random[0]) >> 8; }

// Each joint has four floats in binds. The fourth is replaced by 1 so that the result can serve as
// the translation row of a matrix.
Vec4 bind_translation(const Model* m, uint32_t j) {
  const float* b = emu::to_ptr<float>(m->binds) + 4 * j;
  return Vec4{b[0], b[1], b[2], 1.0f};
}

// Joint 23's world matrix from joint 10's and the local matrix, and its skinning matrix.
void pose_joint(Model* m, const Mat4& local) {
  Mat4* parent = model_world_matrix(m, kParentJoint);
  Mat4* world = model_world_matrix(m, kSwayJoint);
  if (parent == nullptr || world == nullptr) return;
  // The world matrix has to be written first, as the skinning matrix below is built from it.
  Vu0MultiplyMatrix(*world, *parent, local);
  if (Mat4* skin = pchain::skinning_of(m))
    Vu0MultiplyMatrix(skin[kSwayJoint], *world, model_joint(m, kSwayJoint)->inverse_bind);
}

Mat4 local_matrix(const Model* m, float angle) {
  Mat4 id;
  Vu0IdentityMatrix(id);
  Mat4 local;
  Vu0RotateMatrixY(local, id, angle);
  // Set after the rotation, so the joint turns about its own bind position and is not swung around
  // joint 10.
  local.row[3] = bind_translation(m, kSwayJoint);
  return local;
}

float distance3(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Runs the bob level through a cycle: choose, rise, hold, fall, rest. Phase 0 falls into phase 1,
// so the level is already 1 after the first step. With r = 25 the peak is 25 % 11 + 2 = 5, reached
// on the fifth step; the hold then counts to a random limit of 4 to 33, and the rest to one of 2
// to 9.
void bob_step(Pl01State* s) {
  switch (s->bob_phase) {
    case 0: {
      const uint32_t r = bob_random();
      s->bob_level = 0;
      s->bob_peak = uint8_t(r % 11 + 2);
      s->bob_limit = uint8_t((r & 3) + 1);
      s->bob_timer = 0;
      s->bob_phase = 1;
      [[fallthrough]];
    }
    case 1:
      ++s->bob_level;
      s->bob_timer = 0;
      if (s->bob_level >= s->bob_peak) {
        s->bob_limit = uint8_t(bob_random() % 30 + 4);
        s->bob_phase = 2;
      }
      break;
    case 2:
      if (s->bob_timer < s->bob_limit) {
        ++s->bob_timer;
      } else {
        s->bob_limit = uint8_t((bob_random() & 3) + 1);
        s->bob_timer = 0;
        s->bob_phase = 3;
      }
      break;
    case 3:
      // The test keeps the unsigned level from wrapping below 0.
      if (s->bob_level > 0) --s->bob_level;
      s->bob_timer = 0;
      if (s->bob_level == 0) {
        s->bob_limit = uint8_t((bob_random() & 7) + 2);
        s->bob_phase = 4;
      }
      break;
    case 4:
      if (s->bob_timer < s->bob_limit)
        ++s->bob_timer;
      else
        s->bob_phase = 0;
      break;
    default:
      break;
  }
}

// Moves the point by its velocity first, then limits the lag, then pulls, so the bob can never
// leave it further than kMaxLag from the goal.
void follow(Pl01State* s, const Mat4& parent) {
  Vec4 goal;
  Vu0ApplyMatrix(goal, parent, s->sway_offset);
  Vec4 p{s->sway_point.x + s->sway_vel.x, s->sway_point.y + s->sway_vel.y,
         s->sway_point.z + s->sway_vel.z, 1.0f};
  float d = distance3(goal, p);
  if (d > kMaxLag) {
    // At a distance of 50, t is 15 / 50 = 0.3, which brings the point to exactly 35 from the goal.
    // The pull below then takes 5 % of that, leaving 33.25.
    const float t = (d - kMaxLag) / d;
    p = Vec4{p.x + (goal.x - p.x) * t, p.y + (goal.y - p.y) * t, p.z + (goal.z - p.z) * t, 1.0f};
    d = distance3(goal, p);
  }
  // The pull is the unit vector toward the goal times 5 % of the distance; on the goal there is
  // no direction to pull in.
  if (d > 0.0f) {
    const float k = (d * kPull) / d;  // unit(goal - p) x (d x 0.05)
    p = Vec4{p.x + (goal.x - p.x) * k, p.y + (goal.y - p.y) * k, p.z + (goal.z - p.z) * k, 1.0f};
  }
  s->sway_point = p;
  s->sway_vel = Vec4{s->sway_vel.x * kDamping, s->sway_vel.y * kDamping, s->sway_vel.z * kDamping,
                     s->sway_vel.w};
  bob_step(s);
}

void bob_velocity(Pl01State* s, const Mat4& parent) {
  const Vec4& axis = parent.row[0];
  const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  if (len <= 0.0f) return;
  // Dividing by the axis length keeps the bob speed independent of any scale in joint 10's matrix.
  // At level 0 the velocity becomes zero.
  const float k = float(s->bob_level) * kBobScale / len;
  s->sway_vel = Vec4{axis.x * k, axis.y * k, axis.z * k, 0.0f};
}

}  // namespace

void pl01_sway_joint_step(GameObject* player) {
  if (player == nullptr) return;
  if (pl01_variant_of(player, 1) != 0) return;
  Model* m = player->model.get();
  Pl01State* s = pl01_state();
  if (m == nullptr || s == nullptr || m->joint_count <= kSwayJoint) return;
  const Mat4* parent = model_world_matrix(m, kParentJoint);
  if (parent == nullptr) return;
  // During an event the joint is held at angle 0 and the sway is reset, so the next normal step
  // starts from the goal and not from a stale point.
  if (state_word_a() & kPlStateAEventRuns) {
    pose_joint(m, local_matrix(m, 0.0f));
    pl01_form_release(player);
    return;
  }
  // A pause stops the point from moving, but the joint is still posed below, because joint 10 may
  // have a new matrix.
  const bool frozen = state_word_b() & kPlPausePlayer;
  if (s->sway_mode == 0) {
    Vu0ApplyMatrix(s->sway_point, *parent, s->sway_offset);
    s->sway_vel = Vec4{};
    s->sway_mode = 1;
    s->bob_timer = 30;
    s->bob_phase = 0;
    s->bob_level = 0;
  } else if (s->sway_mode == 1 && !frozen) {
    follow(s, *parent);
    bob_velocity(s, *parent);
  }
  Mat4 inverse;
  Vu0InvertRigidMatrix(inverse, *parent);
  Vec4 q;
  // The point is brought back into joint 10's frame, where the bind position is given, so both can
  // be subtracted. An offset of x = 10, z = 10 gives a quarter of pi, and one straight along Z
  // gives 0.
  Vu0ApplyMatrix(q, inverse, s->sway_point);
  const Vec4 bind = bind_translation(m, kSwayJoint);
  pose_joint(m, local_matrix(m, std::atan2(q.x - bind.x, q.z - bind.z)));
}
