/*
 * Runs the released joints each frame in three passes over the set. Requested bodies are started
 * from the joint's current matrix, running ones are tested against the stage and stepped unless
 * the world is paused, and the poses of active joints then replace the motion's matrices. Bodies
 * work in metres and hull points in model units, so positions are scaled at each crossing. A
 * record is checked by record_usable before its arrays are touched.
 */
#include "base/calc.h"
#include "class/c_jbody_internal.h"
#include "class/c_jbody_rigid.h"
#include "class/c_jbody_vec.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"

using namespace jbody;

namespace {

constexpr float kStep = 0.03f;
constexpr float kToMetres = 0.01f;
constexpr float kToUnits = 100.0f;
constexpr float kDepthMargin = 0.01f;  // model units beyond the hit
constexpr float kRestitution = 0.25f;
constexpr float kFriction = 0.7f;
constexpr float kSpinLimit = 40.86f;
constexpr float kSlowLinear = 0.1f;
constexpr float kSlowAngular = 0.01f;
constexpr uint8_t kRestFrames = 120;
constexpr uint32_t kPointBytes = sizeof(Vec4);

bool range_ok(uint32_t addr, uint32_t count) {
  return count == 0 || (addr != 0 && emu::mem_range_ok(addr, uint64_t(count) * kPointBytes));
}

// Two arrays of n points that do not overlap.
bool apart(uint32_t a, uint32_t b, uint32_t n) {
  const uint64_t span = uint64_t(n) * kPointBytes;
  // Touching end to end is allowed: eight points span 128 bytes, so 0x1000 and 0x1080 pass.
  return (a < b ? uint64_t(b) - a : uint64_t(a) - b) >= span;
}

// The body's pose in model units.
Mat4 pose_in_units(const RigidBody* b) {
  Mat4 m = b->world;
  m.row[3] = scale3(b->position, kToUnits);
  m.row[3].w = 1.0f;
  return m;
}

void place_points(const JointBodyRecord* r, const Mat4& m, Vec4* out) {
  const Vec4* hull = r->hull.get();
  for (uint32_t k = 0; k < r->hull_count; ++k) Vu0ApplyMatrix(out[k], m, hull[k]);
}

void start_body(const Model* model, JointBodyRecord* r, RigidBody* b, uint32_t joint) {
  r->start_request = 0;
  r->resting = 0;
  r->rest_counter = 0;
  Mat4 orientation = *model_world_matrix(model, joint);
  Vec4 position = scale3(orientation.row[3], kToMetres);
  position.w = 1.0f;
  orientation.row[3] = Vec4{};
  rigid_set_state(b, position, orientation);
  const Mat4 m = pose_in_units(b);
  // Both arrays get the starting pose, so the first probe does not sweep from wherever an earlier
  // run ended.
  place_points(r, m, r->previous.get());
  place_points(r, m, r->current.get());
  // Must come after rigid_set_state, which zeroes the velocities.
  b->linear_velocity = r->kick_linear;
  b->angular_body = r->kick_angular;
}

// Tests every hull point's path since the last frame against the stage; a point that went
// through is put back above the surface and pushes the body.
void probe_points(JointBodyRecord* r, RigidBody* b, CollisionBody* probe) {
  Vec4* prev = r->previous.get();
  Vec4* cur = r->current.get();
  for (uint32_t k = 0; k < r->hull_count; ++k) {
    cur[k].w = 0.0f;
    collision_probe_set_start(probe, prev[k]);
    collision_probe_set_end(probe, cur[k]);
    // A local copy is handed over, so the record's own mask stays as set.
    uint32_t mask = r->collision_mask;
    Vec4 hit, plane;
    if (collision_segment_test(probe, collision_world(), &hit, &plane, &mask) != 0) {
      const Vec4 n{plane.x, plane.y, plane.z, 0};
      // A point 3 units past the hit gets depth 3.01. It is put back that far along the normal,
      // and the body is pushed with 0.0301 metres.
      const float depth = calc_vec_distance(cur[k], hit) + kDepthMargin;
      cur[k] = add3(hit, scale3(n, depth));
      r->contact_history |= 1;
      r->contact_point = Vec4{hit.x, hit.y, hit.z, 1.0f};
      Vec4 at = scale3(hit, kToMetres);
      at.w = 1.0f;
      // Friction changes the velocities here and now, so later points of the same hull already see
      // the result.
      rigid_ground_contact(b, at, n, kRestitution, kFriction, depth * kToMetres);
      cur[k].w = 1.0f;
    }
    // The next sweep starts from the corrected point, above the surface instead of beyond it.
    prev[k] = cur[k];
  }
}

void simulate(JointBodyRecord* r, RigidBody* b, CollisionBody* probe) {
  place_points(r, pose_in_units(b), r->current.get());
  // Makes room for this frame's hit in bit 0 and moves the last frame's to bit 1.
  r->contact_history = uint16_t(r->contact_history << 1);
  probe_points(r, b, probe);
  // Only a hit that follows a frame without one counts: history 01 is a new contact, 11 a lasting
  // one.
  if ((r->contact_history & 3) == 1) {
    ++r->contact_count;
    r->new_contact = 1;
  }
  // Contacts and gravity share the accumulators, so both must be in before the step spends and
  // clears them.
  rigid_apply_gravity(b);
  rigid_step(b, kStep);
  Vu0ClampVector(b->angular_body, b->angular_body, -kSpinLimit, kSpinLimit);
  // The counter rises only when both speeds are low, and the body comes to rest on the 121st such
  // frame.
  if (length3(b->linear_velocity) < kSlowLinear && length3(b->angular_body) < kSlowAngular &&
      ++r->rest_counter > kRestFrames)
    r->resting = 1;
}

void write_back(const Model* model, uint32_t joint, const RigidBody* b, Mat4* world, Mat4* skin) {
  world[joint] = pose_in_units(b);
  // The skinning matrix is rebuilt as well, otherwise the vertices would stay with the motion.
  Vu0MultiplyMatrix(skin[joint], world[joint], model_joint(model, joint)->inverse_bind);
}

}  // namespace

namespace jbody {

bool record_usable(const JointBodyRecord* r, const RigidBody* b) {
  const uint32_t n = r->hull_count;
  if (!range_ok(r->hull.addr, n) || !range_ok(r->previous.addr, n) ||
      !range_ok(r->current.addr, n)) {
    DbgReportOnce(kModule, kLineBadHull);
    return false;
  }
  // The three arrays lie apart (the shared box has eight points): a count beyond the room laid
  // out for it runs one array into the next.
  const bool shared_box = r->hull.get() == jbody_default_hull();
  const bool own_hull_apart = shared_box || (apart(r->hull.addr, r->previous.addr, n) &&
                                             apart(r->hull.addr, r->current.addr, n));
  if ((shared_box && n > kJointBodyDefaultHullPoints) || !own_hull_apart ||
      !apart(r->previous.addr, r->current.addr, n)) {
    DbgReportOnce(kModule, kLineHullOverflow);
    return false;
  }
  // Written as a negated test so that a NaN is refused too.
  if (!(b->mass > 0) || !(b->inertia.x > 0) || !(b->inertia.y > 0) || !(b->inertia.z > 0)) {
    DbgReportOnce(kModule, kLineBadMass);
    return false;
  }
  return true;
}

}  // namespace jbody

void jbody_update(JointBodySet* set) {
  Model* model = set ? set->model.get() : nullptr;
  if (model == nullptr || !set->records || !set->bodies) return;
  const uint32_t joints = model->joint_count;
  // The low bit of the buffer index picks which of the two skinning buffers is written.
  const uint32_t skin_at = model->buffer[g_System.buffer_index & 1].skinning;
  const uint64_t matrices = uint64_t(joints) * sizeof(Mat4);
  if (joints == 0) return;
  if (!model->world || !skin_at || !emu::mem_range_ok(model->world, matrices) ||
      !emu::mem_range_ok(skin_at, matrices) ||
      !emu::mem_range_ok(set->records.addr, joints * uint64_t(sizeof(JointBodyRecord))) ||
      !emu::mem_range_ok(set->bodies.addr, joints * uint64_t(sizeof(RigidBody)))) {
    DbgReportOnce(kModule, kLineBadArrays);
    return;
  }
  // Starting ignores the pause, so a joint kicked while the world is held waits at its starting
  // pose. A record that is not usable keeps its request and goes on following the motion.
  for (uint32_t j = 0; j < joints; ++j) {
    JointBodyRecord* r = record_of(set, j);
    if (r->start_request && record_usable(r, body_of(set, j)))
      start_body(model, r, body_of(set, j), j);
  }
  if (!(state_word_b() & kStateBWorldPause)) {
    JointBodyShared* s = shared();
    for (uint32_t j = 0; j < joints; ++j) {
      JointBodyRecord* r = record_of(set, j);
      r->new_contact = 0;
      if (r->active && !r->resting && s && record_usable(r, body_of(set, j)))
        simulate(r, body_of(set, j), &s->probe);
    }
  }
  Mat4* world = emu::to_ptr<Mat4>(model->world);
  Mat4* skin = emu::to_ptr<Mat4>(skin_at);
  // Resting and paused bodies are written as well, because the motion has filled these matrices
  // again before this call.
  for (uint32_t j = 0; j < joints; ++j) {
    const JointBodyRecord* r = record_of(set, j);
    if (r->active && !r->start_request) write_back(model, j, body_of(set, j), world, skin);
  }
}

void jbody_draw(JointBodySet*) {}
