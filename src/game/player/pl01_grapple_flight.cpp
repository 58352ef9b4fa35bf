// What the grapple point types share: the jump's landing point, the launch and release plans, the
// ballistic flight, the rope held taut and caught, the swing's pose, the redirect toward the
// point and the landing.
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "class/c_motion_services.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/pl01_grab.h"
#include "game/player/pl01_grapple_point.h"
#include "game/player/pl01_state.h"
#include "game/player/player_object.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"

namespace {

constexpr uint32_t kLockJumpAttack = 0x100;
constexpr uint32_t kPl2LandFree = 0x10000;
constexpr uint32_t kEventLandFree = 0x8;
constexpr uint32_t kLandSound = 0x205080f;
constexpr uint32_t kLandSoundJoint = 4;
constexpr int32_t kLandSoundFrame = 2;
constexpr int32_t kLandEndFrame = 35;
constexpr uint32_t kSwingBase = 117, kSwingAhead = 116, kSwingBehind = 118;
constexpr uint32_t kBaseStart = 0x40, kLayerStart = 0x2;
constexpr uint32_t kLayerTrack = 2;
constexpr float kAheadLimit = 30.0f, kBehindLimit = -60.0f;
constexpr float kDegrees = 180.0f / 3.14159265358979f;
// A plan shorter than a frame would throw the player across the stage.
constexpr float kMinPlanFrames = 1.0f;
constexpr uint32_t kFloorMask = 1;

// Gravity is a negative amount per frame. The plan formulas below divide by -g and need that sign
// to give positive times. Without the state, -0.6 stands in.
float gravity() {
  const Pl01State* s = pl01_state();
  return s ? s->gravity : -0.6f;
}

// Sets the velocity so that the horizontal gap to p closes exactly when the flight time runs out.
// With up 20, down 30 and p 100 away in x, time is 50 and vel.x is 2 per frame. The plan carries
// the total time, held to at least one frame, and the descent unclamped.
Pl01Plan aim(GameObject* player, float v, float up, float down, const Vec4& p) {
  const float time = std::max(up + down, kMinPlanFrames);
  Vec4& vel = pl01_velocity(player);
  vel = Vec4{(p.x - player->position.x) / time, v, (p.z - player->position.z) / time, 0.0f};
  return Pl01Plan{time, down};
}

}  // namespace

// The velocity lives in the object's destination vector. It is returned by reference, so a write
// through it changes the flight directly.
Vec4& pl01_velocity(GameObject* player) { return player->destination; }

// Plans a jump that peaks at height h and comes down to land_y. With g -0.6, a rise of 120 needs
// sqrt(144) = 12 upward speed and 20 frames, and a drop of 270 takes 18 / 0.6 = 30 frames, 50 in
// all. The fabs keeps the roots defined when h is below the player or the landing.
Pl01Plan pl01_launch_plan(GameObject* player, float h, float land_y, const Vec4& p) {
  const float g = gravity();
  const float v = std::sqrt(std::fabs(-2.0f * g * (h - player->position.y)));
  const float down = (-1.0f / g) * std::sqrt(std::fabs(2.0f * g * (h - land_y)));
  return aim(player, v, -v / g, down, p);
}

// With h above the player this is a fresh launch. Otherwise vy is kept and the fall time is solved
// from it: vy -6, g -0.6 and a drop of 90 give (12 - 6) / 0.6 = 10 frames. The horizontal velocity
// is replaced in both cases.
Pl01Plan pl01_release_plan(GameObject* player, float h, float land_y, const Vec4& p) {
  if (h > player->position.y) return pl01_launch_plan(player, h, land_y, p);
  const float g = gravity();
  const float vy = pl01_velocity(player).y;
  const float t = -(std::sqrt(std::fabs(vy * vy - 2.0f * g * (player->position.y - land_y))) + vy) / g;
  return aim(player, vy, 0.0f, t, p);
}

// Run this before planning a launch, since the plans are fed from land_point. An armed jump attack
// wins over the locked point's far point; with neither, the previous land_point stays and just w
// and the yaw are refreshed.
void pl01_jump_target(GameObject* player) {
  Pl01State* s = pl01_state();
  Pl01Grapple g;
  if (s == nullptr) return;
  if (pl_block_of(player)->lockon_flags & kLockJumpAttack)
    s->land_point = s->land_override;
  else if (pl01_grapple_locked(player, &g))
    s->land_point = Vec4{g.type->far_point[0], g.type->far_point[1], g.type->far_point[2], 1.0f};
  s->land_point.w = 1.0f;
  s->jump_yaw = uint16_t(obj_angle_to_point(player, s->land_point.x, s->land_point.z));
}

void pl01_flight_step(GameObject* player) {
  const float g = gravity();
  Vec4& v = pl01_velocity(player);
  // Gravity goes in before the move, so a caller testing vy after the step sees the speed already
  // updated for this frame.
  v.y += g;
  player->position.x += v.x;
  player->position.y += v.y;
  player->position.z += v.z;
  player->position.y += g * 0.5f;
}

// Call after pl01_flight_step: it pulls the moved player back onto the rope's sphere. Inside the
// rope's length the position is left alone, as the rope is slack. Returns 0 when the lock is lost,
// which callers treat as the end of the hold.
int32_t pl01_rope_hold(GameObject* player) {
  Pl01Grapple g;
  const Pl01State* s = pl01_state();
  if (s == nullptr || !pl01_grapple_locked(player, &g)) return 0;
  const Vec4& c = g.object->position;
  Vec4& p = player->position;
  const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (d > s->rope_len) {
    // With a rope of 200 and a distance of 250, k is 0.8 and the offset shrinks to 200 in the same
    // direction.
    const float k = s->rope_len / d;
    p.x = c.x + dx * k;
    p.y = c.y + dy * k;
    p.z = c.z + dz * k;
  }
  Vec4& v = pl01_velocity(player);
  // Velocity is rebuilt from the distance really covered since prev_position. This must follow the
  // pull-back, or the next step would still carry the outward speed the rope has just cancelled.
  v.x = p.x - player->prev_position.x;
  v.y = p.y - player->prev_position.y;
  v.z = p.z - player->prev_position.z;
  return 1;
}

// Returns 0 when the lock is lost, 1 while rising or still too high, and 2 once the falling player
// is below height; a ride that is still too high gets 3 instead of 1. The rope length is fixed at
// the moment of the catch.
int32_t pl01_rope_catch(GameObject* player, float height, bool ride) {
  Pl01Grapple g;
  Pl01State* s = pl01_state();
  if (s == nullptr || !pl01_grapple_locked(player, &g)) return 0;
  if (pl01_velocity(player).y >= 0.0f) return 1;
  if (!(height > player->position.y)) return ride ? 3 : 1;
  s->rope_len = calc_vec_distance(player->position, g.object->position);
  return 2;
}

void pl01_swing_pose(GameObject* player, uint32_t blend, bool restart) {
  Pl01Grapple g;
  Pl01State* s = pl01_state();
  if (s == nullptr || !pl01_grapple_locked(player, &g)) return;
  const Vec4& c = g.object->position;
  const int32_t yaw = player->angles.y;
  const float dx = c.x - player->position.x, dz = c.z - player->position.z;
  // Projects the offset to the point onto the player's facing, so the angle below is positive when
  // the point lies ahead and zero when it is straight above.
  const float ahead = dx * calc_sin(yaw) + dz * calc_cos(yaw);
  const float angle = std::atan2(ahead, c.y - player->position.y) * kDegrees;
  uint8_t side;
  float weight;
  if (angle > 0.0f) {
    // Each side has its own full-weight angle: 15 degrees ahead gives 0.5, while 15 degrees behind
    // gives 15 / 60 = 0.25.
    weight = std::min(angle, kAheadLimit) / kAheadLimit;
    side = 0;
  } else {
    weight = std::max(angle, kBehindLimit) / kBehindLimit;
    side = 1;
  }
  weight = std::clamp(weight, 0.0f, 1.0f);
  s->swing_weight = weight;
  // Motions start again just on a change of side or on request; on other frames the weight alone
  // changes, so the pose is not reset each frame.
  if (restart || side != s->swing_side) {
    pl_motion_start(player, kSwingBase, blend, 0, kBaseStart);
    pl_motion_start(player, side == 0 ? kSwingAhead : kSwingBehind, blend, 0, kLayerStart);
    s->swing_side = side;
  }
  if (MotionControllerLayers* l = pl_layers(player)) motion_set_blend_weight(l, weight, kLayerTrack);
}

// Turns the horizontal velocity toward the point without changing its speed: (3, 4) with the point
// straight along x becomes (5, 0). Vertical speed is untouched.
void pl01_redirect(GameObject* player) {
  Pl01Grapple g;
  if (!pl01_grapple_locked(player, &g)) return;
  Vec4& v = pl01_velocity(player);
  const float speed = std::sqrt(v.x * v.x + v.z * v.z);
  const float dx = g.object->position.x - player->position.x;
  const float dz = g.object->position.z - player->position.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  // Directly above or below the point there is no heading to take, and the division would be by
  // zero.
  if (d <= 0.0f) return;
  v.x = dx / d * speed;
  v.z = dz / d * speed;
}

void pl01_land_window(GameObject* player) {
  if (pl_track_events(player) & kEventLandFree) pl_block_of(player)->player_flags2 |= kPl2LandFree;
}

// Run once per frame until it returns 1. The state word is cleared on the first call that finds
// the track past frame 35.
int32_t pl01_landing(GameObject* player) {
  if (pl_track_frame(player) == kLandSoundFrame) pl_joint_sound(player, kLandSound, kLandSoundJoint);
  pl01_land_window(player);
  pl_keep(player);
  if (pl_track_frame(player) <= kLandEndFrame) return 0;
  pl_state_word_set(player, 0);
  return 1;
}

// Tests the path from prev_position to position rather than the end point alone, so a fast fall
// cannot skip through a floor. The height is written just when a floor is hit.
bool pl01_floor_crossed(GameObject* player, float* height) {
  CollisionWorld* world = collision_world();
  if (world == nullptr) return false;
  CollisionBody* probe = &world->probe;
  collision_probe_set_start(probe, player->prev_position);
  collision_probe_set_end(probe, player->position);
  Vec4 hit, plane;
  uint32_t mask = kFloorMask;
  if (collision_segment_test(probe, world, &hit, &plane, &mask) == 0) return false;
  *height = hit.y;
  return true;
}
