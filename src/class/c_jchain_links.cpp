// Joint chains: what one link does in a frame: blends, the bending spring, the distance to its
// predecessor, the ground, its velocity and the orientation of its joint.
#include <cmath>

#include "class/c_jchain.h"
#include "class/c_jchain_internal.h"
#include "class/c_motion_services.h"
#include "class/c_pchain_vec.h"
#include "diag/dbg_output.h"

using pchain::add;
using pchain::cross;
using pchain::scale;
using pchain::sub;

namespace {

// Carries out one link's steps in a frame, with the link record holding the state between them.
// The blend steps set the rest length and spring that the constraint steps then use to move
// positions. chain_link_ground raises the touching and hard-landing flags that chain_link_velocity
// reads, so contact has to be settled before velocity is taken. Orientation is worked out from
// link positions, so it belongs after the last move.
constexpr char kModule[] = "jchain";
constexpr uint32_t kStageGroundMask = 0x10000001;
constexpr float kHardLandingGravities = 3.0f;

// Adds v's x, y, z to p, w kept.
void move(Vec4& p, const Vec4& v) {
  p.x += v.x;
  p.y += v.y;
  p.z += v.z;
}

// The body the stage test of the links carries its segment in.
CollisionBody* ground_probe() {
  static CollisionBody* probe = nullptr;
  static uint32_t generation = 0;
  // The cached body is used only while the generation it was stored with still holds; after that a
  // new one is asked for.
  if (probe == nullptr || generation != emu::console_static_generation()) {
    probe = emu::console_static<CollisionBody>(1);
    generation = emu::console_static_generation();
  }
  return probe;
}

// The stage's height under the link's path this frame, else the link's own plane.
float stage_ground_height(const ChainLink& l) {
  CollisionBody* probe = ground_probe();
  if (probe != nullptr) {
    // Runs from a radius above the previous position to a radius below the present one, so a floor
    // crossed within the frame is found: y 10 to y 4 with radius 1 spans 11 down to 3.
    collision_probe_set_start(probe,
                              Vec4{l.previous.x, l.previous.y + l.radius, l.previous.z, 1.0f});
    collision_probe_set_end(probe, Vec4{l.position.x, l.position.y - l.radius, l.position.z, 1.0f});
    uint32_t mask = kStageGroundMask;
    Vec4 hit, plane;
    if (collision_segment_test(probe, collision_world(), &hit, &plane, &mask) != 0) return hit.y;
  }
  return jchain::plane_height(l.plane, l.position.x, l.position.z);
}

// A length or spring blend: frames left count down to 0, then one more step lands on the target.
bool blend_step(float& value, float from, float to, uint16_t& left, uint16_t total) {
  if (left > 0) {
    // A 4-frame blend from 10 to 20 gives 12.5, 15, 17.5 and 20 while returning false; the fifth
    // call returns true. start_blend stores one count in both left and total, so total is not 0
    // here.
    --left;
    const float t = float(left) / float(total);
    value = (1.0f - t) * to + t * from;
    return false;
  }
  value = to;
  return true;
}

}  // namespace

namespace jchain {
void report_bad_chain() { DbgReportOnce(kModule, 1); }
}  // namespace jchain

void chain_link_stop(ChainLink* link) { link->previous = link->position; }

void chain_link_pull_to_target(ChainLink* link) {
  move(link->position, scale(sub(link->spring_target, link->position), link->spring));
}

void chain_link_write_position(ChainLink* link) {
  if (!link->joint_matrix) return;
  link->joint_matrix->row[3] = Vec4{link->position.x, link->position.y, link->position.z, 1.0f};
}

void chain_link_blend_length_step(ChainLink* link) {
  if ((link->flags & kLinkLengthBlend) == 0) return;
  if (blend_step(link->length, link->length_from, link->length_to, link->length_frames,
                 link->length_total)) {
    link->flags &= ~kLinkLengthBlend;
    // The hold state changes on the call after the last counted frame, not when the value first
    // reaches its target.
    link->hold = link->hold_after_blend;
  }
}

void chain_link_blend_spring_step(ChainLink* link) {
  if ((link->flags & kLinkSpringBlend) == 0) return;
  if (blend_step(link->spring, link->spring_from, link->spring_to, link->spring_frames,
                 link->spring_total))
    link->flags &= ~kLinkSpringBlend;
}

void chain_link_constrain(ChainLink* link, const Vec4* plane) {
  if (link->hold != 0) return;
  // A link already marked as touching gets neither the spring nor another ground test until the
  // flag is cleared, unless kLinkSpringOnGround is set.
  if ((link->flags & kLinkTouching) != 0 && (link->flags & kLinkSpringOnGround) == 0) return;
  if (link->spring_base && link->spring_origin) {
    Vec4 u;
    // The target continues the line from origin through base by one rest length, which pulls the
    // chain straight: origin y 10, base y 8 and length 2 give y 6. Without a direction the spring
    // is skipped, but the ground test still runs.
    if (pchain::normalise(u, sub(*link->spring_base, *link->spring_origin))) {
      link->spring_target = add(*link->spring_base, scale(u, link->length));
      link->spring_target.w = link->spring_base->w;
      chain_link_pull_to_target(link);
    }
  }
  chain_link_ground(link, plane);
}

void chain_link_distance(ChainLink* link) {
  if (!link->predecessor) return;
  Vec4& pred = *link->predecessor;
  const Vec4 d = sub(link->position, pred);
  const float distance = calc_vec_length(d);
  if (distance < pchain::kMinLength) return;  // no direction to correct along
  const Vec4 u = scale(d, 1.0f / distance);
  // At distance 12 with length 10, e is 2: shares of 0.25 and 0.75 move the predecessor 0.5
  // outward and the link 1.5 back, leaving 10. A held link stays put and its predecessor moves the
  // full 2.
  const float e = distance - link->length;
  if (link->hold != 0) {
    move(pred, scale(u, e));
    return;
  }
  move(pred, scale(u, link->follow[0] * e));
  move(link->position, scale(u, -link->follow[1] * e));
}

void chain_link_ground(ChainLink* link, const Vec4* plane) {
  if (plane == nullptr || (link->flags & kLinkNoGround) != 0) return;
  const float g = (link->flags & kLinkStageGround) != 0
                      ? stage_ground_height(*link)
                      : jchain::plane_height(*plane, link->position.x, link->position.z);
  if (!(g > link->position.y - link->radius)) return;
  link->flags |= kLinkTouching;
  link->position.y = g + link->radius;
  // Keeps the push out of the ground from being read as speed in a later position difference.
  link->previous = link->position;
  // Cleared ahead of the landing test, so a link that stops on the ground does not count as a hard
  // landing.
  if ((link->flags & kLinkStopOnGround) != 0) link->velocity = Vec4{};
  if ((link->flags & kLinkNoLandingTest) == 0 &&
      std::fabs(link->velocity.y) > std::fabs(kHardLandingGravities * link->gravity))
    link->flags |= kLinkHardLanding;
}

void chain_link_velocity(ChainLink* link) {
  if ((link->flags & (kLinkVelocityFrozen | kLinkSkipVelocityOnce)) != 0) {
    // The one-time skip is used up here, while kLinkVelocityFrozen stays set. The old velocity is
    // kept in both cases.
    link->flags &= ~kLinkSkipVelocityOnce;
    return;
  }
  Vec4& v = link->velocity;
  if ((link->flags & kLinkHardLanding) != 0) {
    v.x *= link->friction;
    v.z *= link->friction;
    v.y *= v.y < 0.0f ? link->bounce : link->friction;
  } else if ((link->flags & kLinkTouching) != 0) {
    v.x *= link->friction;
    v.y *= link->friction;
    v.z *= link->friction;
  } else {
    v = scale(sub(link->position, link->previous), link->damping);
    v.w = 0.0f;
  }
  if ((link->flags & (kLinkVelocityFactor | kLinkVelocityFactorOnce)) != 0) {
    v.x *= link->velocity_factor;
    v.y *= link->velocity_factor;
    v.z *= link->velocity_factor;
    link->flags &= ~kLinkVelocityFactorOnce;
  }
}

namespace jchain {

bool orient_along(Mat4& m, Vec4 d, const Vec4& up, bool stretch, bool shorter_only,
                  float reference) {
  Vec4 z, x, y;
  if (!pchain::normalise(z, d) || !pchain::normalise(x, cross(up, z)) ||
      !pchain::normalise(y, cross(z, x)))
    return false;
  if (stretch && reference > 0.0f) {
    // Scaled after x and y are built, so those rows stay unit length: |d| 12 over reference 10
    // makes row 2 1.2 long.
    const float s = calc_vec_length(d) / reference;
    if (!shorter_only || s < 1.0f) z = scale(z, s);
  }
  m.row[0] = x;
  m.row[1] = y;
  m.row[2] = z;
  return true;
}

}  // namespace jchain

void chain_link_orient(ChainLink* link) {
  if ((link->flags & kLinkNoOrient) != 0 || !link->joint_matrix || !link->anchor) return;
  Vec4 d;
  if ((link->flags & kLinkOrientFromPredecessor) != 0) {
    if (!link->predecessor) return;
    d = sub(link->position, *link->predecessor);
  } else {
    if (!link->successor) return;
    d = sub(link->successor->position, link->position);
  }
  if ((link->flags & kLinkOrientBackward) != 0) d = scale(d, -1.0f);
  // The up axis is row 1 of the anchor as it stands now, so a parent joint oriented in the same
  // pass must come before its child.
  jchain::orient_along(*link->joint_matrix, d, link->anchor->row[1],
                       (link->flags & kLinkStretch) != 0,
                       (link->flags & kLinkStretchShorterOnly) != 0, link->bone_length);
}
