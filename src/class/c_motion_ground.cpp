// Ground contact: up to eight joints (feet) turned so that one axis points from the floor found
// under them, blended in and out whenever the surface under a joint changes.
#include <cstring>

#include "class/c_motion_data.h"
#include "class/c_motion_internal.h"
#include "diag/dbg_output.h"
#include "sdk/vu0_math.h"

namespace {

// The probe gets this as its upper limit and its negative as the lower one, both relative to the
// joint's position.
constexpr float kProbeReach = 100.0f;
// Top bit of the axis byte; the low seven bits are the matrix row, so 0x81 means row 1, reversed.
constexpr uint8_t kAxisReversed = 0x80;

// motion_foot_ik_set stores the record's bytes unchecked, so this has to pass before joint, axis
// or row_order is used as an index.
bool slot_ok(const GroundContactBlock* g, const Model* m, uint32_t s) {
  if (g->joint[s] < m->joint_count && (g->axis[s] & 0x7f) <= 2 && g->row_order[s] <= 2) return true;
  DbgReportOnce(kMotionModule, kLineMotionChannels);
  return false;
}

// The inverse of the rotation rows 0-2 of m (their transpose).
Mat4 inverse_rotation(const Mat4& m) {
  // The transpose is the inverse only while the rows are unit length and at right angles.
  // Translation is dropped, as only directions go through the result.
  Mat4 t{};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) t.row[r][k] = m.row[k][r];
  t.row[3] = Vec4{0, 0, 0, 1};
  return t;
}

// Zeroes the components the clamp flags name (0x1 x > 0, 0x2 x < 0, 0x4 y > 0, ...).
void clamp_direction(Vec4* d, uint8_t clamp) {
  // Each axis has two bits, the lower for positive and the upper for negative values. A clamp of
  // 0x9 zeroes x when above 0 and y when below 0; both bits of an axis pin it to 0.
  for (int k = 0; k < 3; ++k) {
    if ((clamp & (1 << (2 * k))) && (*d)[k] > 0) (*d)[k] = 0;
    if ((clamp & (2 << (2 * k))) && (*d)[k] < 0) (*d)[k] = 0;
  }
}

}  // namespace

void motion_foot_ik_enable(MotionController* c, uint32_t mode) {
  c->flags |= kMotionGroundContact;
  if (GroundContactBlock* g = c->ground.get()) {
    g->mode = mode;
    g->counters[0] = g->counters[1] = 0;
  }
}

// The slots keep their setup, so enabling again carries on with them.
void motion_foot_ik_disable(MotionController* c) { c->flags &= ~kMotionGroundContact; }

uint32_t motion_foot_ik_set(MotionController* c, uint32_t slot, const GroundSlotRecord* record,
                            uint32_t release, uint32_t delay, uint32_t length) {
  GroundContactBlock* g = c->ground.get();
  if (slot >= kGroundSlots || g == nullptr) return 0;
  g->enabled[slot] = 1;
  // The same value the update uses for no floor, so the first floor found counts as a change of
  // surface and starts a blend.
  g->surface[slot] = -1;
  g->height_offset[slot] = record->height_offset;
  g->joint[slot] = record->joint;
  g->axis[slot] = record->axis;
  g->row_order[slot] = record->row_order;
  g->clamp[slot] = record->clamp;
  g->release[slot] = uint8_t(release);
  g->delay[slot] = uint8_t(delay);
  g->counter[slot] = uint8_t(length);
  // The length is a divisor in the update, so it is at least 1. A length of 0 thus turns the joint
  // at once, with no visible blend.
  g->blend_length[slot] = uint8_t(length ? length : 1);
  const Model* m = c->model.get();
  if (m != nullptr && m->joints != 0 && record->joint < m->joint_count)
    g->saved[slot] = model_joint(m, record->joint)->local;
  return 1;
}

uint32_t motion_foot_ik_idle(const MotionController* c) {
  const GroundContactBlock* g = c->ground.get();
  if (g == nullptr || !(c->flags & kMotionGroundContact)) return 1;
  for (uint32_t s = 0; s < kGroundSlots; ++s)
    if (g->enabled[s] && g->counter[s] > 0) return 0;
  return 1;
}

void motion_foot_ik_update(MotionController* c, Vec4* position) {
  GroundContactBlock* g = c->ground.get();
  const Model* m = c->model.get();
  if (g == nullptr || !(c->flags & kMotionGroundContact) || m == nullptr || m->joints == 0) return;
  MotionScratch* scratch = motion_scratch();
  if (scratch == nullptr) return;
  // Height of each slot's offset point above the object's position. All are measured before the
  // second pass turns any joint, since turning one also moves the joints below it.
  float kept[kGroundSlots] = {};
  for (uint32_t s = 0; s < kGroundSlots; ++s) {
    if (!g->enabled[s] || g->delay[s] || !slot_ok(g, m, s)) continue;
    Mat4 w;
    motion_joint_world_matrix(c, g->joint[s], &w);
    Vec4 p{0, 0, 0, 1}, out;
    p[g->axis[s] & 0x7f] = g->height_offset[s];
    Vu0ApplyMatrix(out, w, p);
    kept[s] = out.y - position->y;
  }
  for (uint32_t s = 0; s < kGroundSlots; ++s) {
    if (!g->enabled[s] || !slot_ok(g, m, s)) continue;
    // A delay of 2 skips two updates; the third one turns the joint.
    if (g->delay[s]) {
      g->delay[s] -= 1;
      continue;
    }
    const uint32_t j = g->joint[s];
    const uint32_t axis = g->axis[s] & 0x7f;
    ModelJoint* joint = model_joint(m, j);
    Mat4 w;
    motion_joint_world_matrix(c, j, &w);
    const uint32_t parent = joint->parent;
    // A parent index outside the skeleton means the joint hangs directly from the model's root.
    Mat4 pw = m->root;
    if (parent < m->joint_count) motion_joint_world_matrix(c, parent, &pw);
    const Mat4 inv = inverse_rotation(pw);
    const Vec4 at = w.row[3];
    scratch->point = Vec4{at.x, at.y, at.z, 1};
    collision_probe_set_vertical(&scratch->body, kProbeReach, -kProbeReach, &scratch->point);
    float floor_y = 0;
    Vec4 plane;
    const bool found =
        collision_probe_floor(&scratch->body, collision_world(), &floor_y, &plane) >= 0;
    // Without a floor the joint's present axis is kept as the direction.
    Vec4 dir = joint->local.row[axis];
    if (found) {
      const Vec4 contact{at.x, floor_y + kept[s], at.z, 1};
      // The contact shares x and z with the joint, so the direction is purely vertical. For a
      // joint at y 12, a floor at 0 and a kept height of 2, it is (0, 10, 0).
      Vec4 d{at.x - contact.x, at.y - contact.y, at.z - contact.z, 0};
      if (g->axis[s] & kAxisReversed) d = Vec4{-d.x, -d.y, -d.z, 0};
      // The local matrix is relative to the parent, so the world direction is taken into the
      // parent's space first.
      Vu0ApplyMatrix(dir, inv, d);
      dir.w = 0;
      Vu0NormalizeVector(dir, dir);
    }
    clamp_direction(&dir, g->clamp[s]);
    Mat4 aligned = joint->local;
    aligned.row[axis] = Vec4{dir.x, dir.y, dir.z, 0};
    motion_matrix_blend(&aligned, aligned, aligned, 1.0f, axis, g->row_order[s]);
    const int32_t surface = found ? int32_t(scratch->body.floor) : -1;
    if (surface != g->surface[s]) {
      g->surface[s] = surface;
      g->counter[s] = g->blend_length[s];
      g->saved[s] = joint->local;
    }
    if (g->counter[s] > 0) {
      g->counter[s] -= 1;
      // Rises to 1 as the counter runs out: a length of 4 gives 0.25, 0.5, 0.75 and 1.
      const float x = 1.0f - float(g->counter[s]) / float(g->blend_length[s]);
      if (x != 1.0f) {
        // A releasing slot fades from the aligned matrix back to the animated one; the others fade
        // from the saved matrix to the aligned one.
        if (g->release[s])
          motion_matrix_blend(&joint->local, joint->local, aligned, x, axis, g->row_order[s]);
        else
          motion_matrix_blend(&joint->local, aligned, g->saved[s], x, axis, g->row_order[s]);
        continue;
      }
    }
    if (!g->release[s]) joint->local = aligned;
  }
}
