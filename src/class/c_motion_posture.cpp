// Posture: the body leans with the slope under it and sinks into it, by factors that move to
// their targets over a transition of eight frames whenever the mode changes.
#include <algorithm>
#include <cmath>

#include "class/c_motion_data.h"
#include "class/c_motion_internal.h"
#include "sdk/vu0_math.h"

namespace {

constexpr float kLevelSlope = 1.00061f;  // |1 / ny| below this: level within about two degrees
constexpr float kProbeReach = 90.0f;
constexpr float kProbeOffset = 50.0f;
// Serves both as the cap on a height difference and as its divisor, which keeps the ratio between
// 0 and 1.
constexpr float kMaxDifference = 60.0f;
constexpr float kModeBand = 0.1f;
constexpr float kFastStep = 2.0f;

// Starts from the current values rather than the old targets, so a mode change in the middle of a
// transition causes no jump.
void start_transition(PostureBlock* p, uint8_t mode) {
  p->mode = mode;
  p->start_lift = p->lift;
  p->start_side = p->side;
  p->start_front = p->front;
  p->length = kPostureTransition;
  p->counter = kPostureTransition;
}

// Ground height under point from the plane or from a vertical probe; false when none.
bool ground_height(const MotionController* c, const Vec4& point, float* h) {
  // Solves the plane equation for y. plane[1] holds the reciprocal of the normal's y, hence the
  // multiplication where a division would be expected.
  if (c->flags & kMotionPosturePlaneHeights) {
    *h = (-(c->plane[0] * point.x) - c->plane[2] * point.z - c->plane[3]) * c->plane[1];
    return true;
  }
  MotionScratch* s = motion_scratch();
  if (s == nullptr) return false;
  s->point = point;
  collision_probe_set_vertical(&s->body, kProbeReach, -kProbeReach, &s->point);
  collision_probe_set_owner(&s->body, 0);
  Vec4 plane;
  return collision_probe_floor(&s->body, collision_world(), h, &plane) >= 0;
}

// The larger height difference of the two points of a pair, at most 60.
float pair_difference(const MotionController* c, const Vec4* points, float height) {
  // A point where no ground is found adds nothing, so two misses give a difference of 0.
  float d = 0;
  for (int i = 0; i < 2; ++i) {
    float h;
    if (ground_height(c, points[i], &h)) d = std::max(d, std::fabs(height - h));
  }
  return std::min(d, kMaxDifference);
}

}  // namespace

// The held flag stops the probing in motion_adapt_to_ground, whose targets then are neutral. As
// the mode is already off there, no transition would be started, so the start values and counter
// are set here.
void motion_posture_hold(MotionController* c) {
  PostureBlock* p = c->posture.get();
  if (p == nullptr) return;
  p->mode = kPostureOff;
  p->start_side = p->side;
  p->start_front = p->front;
  p->start_lift = p->lift;
  p->length = p->counter = kPostureTransition;
  c->flags |= kMotionPostureHeld;
}

void motion_posture_reset(MotionController* c) {
  PostureBlock* p = c->posture.get();
  if (p == nullptr) return;
  p->target_side = p->target_front = p->side = p->front = p->start_side = p->start_front = 1.0f;
  p->target_lift = p->lift = p->start_lift = 0;
  p->mode = kPostureLevel;
  p->length = p->counter = kPostureTransition;
  c->flags &= ~kMotionPostureHeld;
}

void motion_adapt_to_ground(MotionController* c, uint32_t on, float height, Vec4* position,
                            const Vec4* reference) {
  PostureBlock* p = c->posture.get();
  if (p == nullptr) return;
  // Switching off goes to the neutral values at once, without a transition.
  if (on == 0) {
    p->side = p->front = 1.0f;
    p->lift = 0;
    c->flags &= ~kMotionPostureActive;
    return;
  }
  const float g = c->plane[1];
  const Model* m = c->model.get();
  // Probes only on a real slope: a reciprocal of 1.0 is level ground and 0 means there is no
  // usable normal.
  bool probe = !(c->flags & kMotionPostureHeld) && c->plane_valid == 0 && m != nullptr &&
               !(std::fabs(g) < kLevelSlope || g == 0);
  float hf = 0, hs = 0;
  if (probe) {
    const Vec4 offsets[4] = {{0, 0, kProbeOffset, 1},
                             {0, 0, -kProbeOffset, 1},
                             {kProbeOffset, 0, 0, 1},
                             {-kProbeOffset, 0, 0, 1}};
    Vec4 points[4];
    // The points lie 50 units ahead, behind and to either side in the model's space; w is 1 so
    // they move with its position too.
    for (int i = 0; i < 4; ++i) Vu0ApplyMatrix(points[i], m->root, offsets[i]);
    hf = pair_difference(c, points, height);
    hs = pair_difference(c, points + 2, height);
  }
  const float d = position->y - (reference->y + p->lift);
  uint8_t mode = kPostureLevel;
  if (d > kModeBand) {
    mode = kPostureAbove;
  } else if (d < -kModeBand) {
    const float step =
        std::sqrt(c->root_step[0] * c->root_step[0] + c->root_step[1] * c->root_step[1] +
                  c->root_step[2] * c->root_step[2]);
    mode = step > kFastStep ? kPostureBelowFast : kPostureBelow;
  }
  if (!probe) mode = kPostureOff;
  // Must come before the values are updated below, as it takes the current ones as the start.
  if (mode != p->mode) start_transition(p, mode);
  if (!probe) {
    p->target_side = p->target_front = 1.0f;
    p->target_lift = 0;
  } else {
    const float lean = mode == kPostureBelowFast ? 0.6f : 0.7f;
    const float sink = mode == kPostureBelowFast ? 0.09f : 0.22f;
    // With both differences at 30 and the slower factors, side and front aim for 1 - 0.5 * 0.7 =
    // 0.65 and the lift for 30 * 0.22 = 6.6.
    p->target_side = 1 - hs / kMaxDifference * lean;
    p->target_front = 1 - hf / kMaxDifference * lean;
    p->target_lift = std::max(hf, hs) * sink;
  }
  if (p->counter > 0) {
    // Counted down before use, so a count of 8 gives the start 7/8 on the first call and 0 on the
    // last, which lands exactly on the target.
    p->counter -= 1;
    const float k = float(p->counter) / float(p->length ? p->length : 1);
    p->lift = p->start_lift * k + p->target_lift * (1 - k);
    p->side = p->start_side * k + p->target_side * (1 - k);
    p->front = p->start_front * k + p->target_front * (1 - k);
  } else {
    p->lift = p->target_lift;
    p->side = p->target_side;
    p->front = p->target_front;
  }
  position->y -= p->lift;
  // Stays set when a later call doesn't probe, so the factors go on scaling the root motion while
  // they ease back to 1.
  if (probe) c->flags |= kMotionPostureActive;
}
