// Region and player tests of the map triggers.
#include "game/trigger/trigger_condition.h"

#include <cmath>
#include <cstdlib>

#include "class/c_motion.h"
#include "game/object/game_object.h"
#include "game/object/obj_angle.h"
#include "game/player/player_object.h"
#include "game/trigger/triggers.h"
#include "sdk/vu0_math.h"

namespace {

enum ConditionKind : uint8_t {
  kNever = 0,
  kAlways = 1,
  kMayAct = 2,
  kMovingFacing = 3,
  kFacingAngle = 4,
  kFacingCentre = 5,
  kOnEntry = 6,
  kOnEntryMoving = 7,
};

constexpr int32_t kQuarterTurn = 1024;
constexpr int32_t kCentreTolerance = 768;
constexpr int32_t kHalfTurn = 2048;
constexpr float kYawToRadians = 3.14159265358979f / 2048.0f;

// A 12-bit angle as -2048..2047.
int32_t signed_angle(int32_t a) {
  // The mask drops whole turns first: 4097 becomes 1, and 3000 becomes -1096.
  a &= 0xfff;
  return a >= kHalfTurn ? a - 4096 : a;
}

int32_t player_yaw(const GameObject* player) { return player->angles.y; }

// The player's horizontal movement lies within the tolerance of the condition's angle; no
// movement at all never does.
bool moving_along(const TriggerCondition& c, const GameObject* player) {
  const MotionController* m = player->motion_links.motion_current.get();
  if (m == nullptr) return false;
  const float x = m->root_step[0], z = m->root_step[2];
  // A zero step has no direction, so it must be refused before an angle is taken from it.
  if (x == 0.0f && z == 0.0f) return false;
  return angle_abs_diff(c.angle, angle_of_points(0.0f, 0.0f, x, z)) < c.tolerance;
}

// The difference is folded on 16 bits before the 12-bit mask, so it also passes near a half
// turn when both_ways is set.
bool facing(const TriggerCondition& c, const GameObject* player, bool both_ways) {
  // With angle 0, yaw 2000 and tolerance 100, d is 2000: too far for the one-sided test, but above
  // 2048 - 100 = 1948, so it passes when both_ways is set.
  const int32_t d = std::abs(int32_t(int16_t(uint16_t(c.angle - player_yaw(player))))) & 0xfff;
  return d < c.tolerance || (both_ways && d > kHalfTurn - c.tolerance);
}

bool facing_centre(const TriggerCondition& c, const GameObject* player) {
  float cx = 0.0f, cz = 0.0f;
  trigger_region_centre(c, cx, cz);
  const int32_t d =
      angle_diff_to_point(player_yaw(player), player->position.x, player->position.z, cx, cz);
  // The tighter limit of 768 decides; at 4096 units to a turn that is 67.5 degrees.
  return d < kQuarterTurn && d < kCentreTolerance;
}

// Area callback records pass without the player's state bit; other records, and a missing one,
// depend on it.
bool examine(const TriggerRecord* record, GameObject* player) {
  return (record && record->type == kTriggerTypeAreaCallback) || pl_state_bit0(player);
}

// True once per stay in the region: the latch set here is cleared by inside_for when the player is
// found outside. Both test functions share it, so whichever runs first uses up the entry.
bool take_entry(TriggerNode* node) {
  if (node->entered) return false;
  node->entered = 1;
  return true;
}

// The region test common to both variants: the node's latch is cleared whenever the player is
// outside.
const TriggerCondition* inside_for(TriggerNode* node, const GameObject* player) {
  TriggerCondition* c = node->condition.get();
  // A disabled or never-kind condition returns before the region test, so the latch keeps its old
  // value meanwhile.
  if (c == nullptr || !c->enabled || c->kind == kNever) return nullptr;
  // Must come before the region test, or an owner that has moved would be tested at its former
  // place.
  if (node->object_bound) trigger_condition_follow(node);
  const Vec4& p = player->position;
  if (!trigger_region_holds(*c, p.x, p.y, p.z, true)) {
    node->entered = 0;
    return nullptr;
  }
  return c;
}

}  // namespace

// Takes the cross product of each edge with the point. For corners (0,0), (10,0), (10,10), (0,10)
// and point (5,5) all four give 50, so it is held. The reverse corner order would give -50 and
// refuse the same point. A point on an edge gives 0 and counts as inside.
bool trigger_region_holds(const TriggerCondition& c, float x, float y, float z, bool test_height) {
  if (test_height && !(std::fabs(c.height - y) < kTriggerHeightRange)) return false;
  for (int i = 0; i < 4; ++i) {
    const float* a = c.corners[i];
    // The mask wraps corner 3 back to corner 0, closing the outline.
    const float* b = c.corners[(i + 1) & 3];
    if ((z - a[1]) * (b[0] - a[0]) - (x - a[0]) * (b[1] - a[1]) < 0.0f) return false;
  }
  return true;
}

void trigger_region_centre(const TriggerCondition& c, float& x, float& z) {
  const float x0 = c.corners[0][0], z0 = c.corners[0][1];
  const float x1 = c.corners[1][0], z1 = c.corners[1][1];
  const float x2 = c.corners[2][0], z2 = c.corners[2][1];
  const float x3 = c.corners[3][0], z3 = c.corners[3][1];
  // Both slopes exist here. For the square (0,0), (10,0), (10,10), (0,10) they are 1 and -1, t is
  // 10 / 2 = 5, and the centre is (5,5).
  if (x2 != x0 && x3 != x1) {
    const float m1 = (z2 - z0) / (x2 - x0);
    const float m2 = (z3 - z1) / (x3 - x1);
    if (m1 != m2) {
      const float t = (z1 - z0 - (x1 - x0) * m2) / (m1 - m2);
      x = x0 + t;
      z = z0 + t * m1;
      return;
    }
  }
  // Corner 0 + s (corner 2 - corner 0) on the line through corners 1 and 3.
  const float dx1 = x2 - x0, dz1 = z2 - z0, dx2 = x3 - x1, dz2 = z3 - z1;
  // Serves the cases the slopes cannot. With corners (0,0), (5,5), (0,10), (-5,5) the first
  // diagonal is upright; cross is 100, s is 50 / 100 = 0.5, and the centre is (0,5). Zero means
  // parallel or empty diagonals, which must not reach the division.
  const float cross = dx1 * dz2 - dz1 * dx2;
  if (cross != 0.0f) {
    const float s = ((x1 - x0) * dz2 - (z1 - z0) * dx2) / cross;
    x = x0 + s * dx1;
    z = z0 + s * dz1;
    return;
  }
  x = (x0 + x1 + x2 + x3) * 0.25f;
  z = (z0 + z1 + z2 + z3) * 0.25f;
}

// Overwrites the node's condition in place. The height comes from the first local corner alone;
// the y of the other three has no effect on it.
void trigger_condition_follow(TriggerNode* node) {
  TriggerCondition* c = node->condition.get();
  const GameObject* owner = node->object.get();
  const Vec4* local = emu::to_ptr<Vec4>(node->corners);
  if (c == nullptr || owner == nullptr || local == nullptr) return;
  c->height = owner->position.y + local[0].y;
  Mat4 m;
  Vu0IdentityMatrix(m);
  // The matrix holds the yaw and no translation, so the owner's position is added by hand
  // afterwards. A yaw of 1024 becomes a quarter turn in radians.
  Vu0RotateMatrixY(m, m, float(signed_angle(owner->angles.y)) * kYawToRadians);
  for (int i = 0; i < 4; ++i) {
    Vec4 w;
    Vu0ApplyMatrix(w, m, local[i]);
    c->corners[i][0] = w.x + owner->position.x;
    c->corners[i][1] = w.z + owner->position.z;
  }
}

bool trigger_condition_test(TriggerNode* node, GameObject* player) {
  if (player == nullptr) return false;
  const TriggerCondition* c = inside_for(node, player);
  if (c == nullptr) return false;
  const TriggerRecord* record = node->record.get();
  switch (c->kind) {
    case kAlways:
      return true;
    case kMayAct:
      return pl_can_act(player);
    case kMovingFacing:
      return moving_along(*c, player) && facing(*c, player, true) && examine(record, player);
    case kFacingAngle: {
      const int32_t d = angle_abs_diff(c->angle, player_yaw(player));
      // The quarter turn caps the tolerance: with a tolerance of 1500 a difference of 1100 still
      // fails.
      return pl_can_act(player) && d < kQuarterTurn && d < c->tolerance;
    }
    case kFacingCentre:
      return pl_can_act(player) && facing_centre(*c, player);
    case kOnEntry:
      return take_entry(node) && examine(record, player);
    case kOnEntryMoving:
      // Taking the entry comes first in the chain, so it is spent even if a later test fails. A
      // player who enters without moving the right way must leave and enter again.
      return take_entry(node) && moving_along(*c, player) && facing(*c, player, true) &&
             examine(record, player);
    default:
      return false;
  }
}

// Does not look at the record, so area callbacks get no exemption from the player's state bit
// here. It still writes the node: the entry latch is taken and an object-bound region is moved.
bool trigger_condition_test_find(TriggerNode* node, GameObject* player) {
  if (player == nullptr) return false;
  const TriggerCondition* c = inside_for(node, player);
  if (c == nullptr) return false;
  switch (c->kind) {
    case kAlways:
    case kMayAct:
      return true;
    case kMovingFacing:
      return moving_along(*c, player) && facing(*c, player, false);
    case kFacingAngle: {
      const int32_t d = angle_abs_diff(c->angle, player_yaw(player));
      return d < kQuarterTurn && d < c->tolerance;
    }
    case kFacingCentre:
      return facing_centre(*c, player);
    case kOnEntry:
      return take_entry(node) && pl_state_bit0(player);
    case kOnEntryMoving:
      return take_entry(node) && moving_along(*c, player) && facing(*c, player, true) &&
             pl_state_bit0(player);
    default:
      return false;
  }
}
