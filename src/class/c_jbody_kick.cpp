/*
 * Releases joints and answers questions about them. A kick only fills in the joint's record and
 * raises start_request; the next jbody_update places the body at the joint's pose and gives it the
 * stored velocities. The random variants draw their velocities first and then go through
 * jbody_kick, and the remaining functions read or reset the same records and bodies.
 */
#include "base/rand.h"
#include "class/c_jbody_internal.h"
#include "class/c_jbody_vec.h"
#include "class/c_model.h"

using namespace jbody;

namespace {

constexpr uint32_t kRandomMask = 0x3fff;
constexpr float kRandomCentre = 8172.0f;  // a little below the middle of 0..16383
constexpr float kThrowScale = 0.0005f;
constexpr float kLiftScale = 0.00005f;
constexpr float kSpinScale = 0.00125f;

float draw() { return float(rand_int32() & kRandomMask); }
// Gives -8172 to 8211, so a throw runs from about -4.09 to 4.11 metres per second on x and z.
float draw_centred() { return draw() - kRandomCentre; }

// Spin about the body's x, y and z axes, drawn in that order.
Vec4 random_spin(float scale) {
  // At scale 1 each axis gets about -10.2 to 10.3 radians per second.
  Vec4 spin;
  spin.x = draw_centred() * scale * kSpinScale;
  spin.y = draw_centred() * scale * kSpinScale;
  spin.z = draw_centred() * scale * kSpinScale;
  return spin;
}

}  // namespace

void jbody_kick(JointBodySet* set, uint32_t joint, const Vec4& linear, const Vec4& angular) {
  Model* model = set ? set->model.get() : nullptr;
  if (model == nullptr || !set->records || joint >= model->joint_count) return;
  JointBodyRecord* r = record_of(set, joint);
  r->resting = 0;
  r->rest_counter = 0;
  r->contact_count = 0;
  r->contact_history = 0;
  r->new_contact = 0;
  r->active = 1;
  // Until the update clears this, the joint keeps the motion's matrix although active is already
  // set.
  r->start_request = 1;
  r->kick_linear = Vec4{linear.x, linear.y, linear.z, 0};
  r->kick_angular = Vec4{angular.x, angular.y, angular.z, 0};
  model->flags |= kModelFlagJointBodies;
}

void jbody_kick_random_spin(JointBodySet* set, uint32_t joint, const Vec4& linear, float scale) {
  // Drawn before jbody_kick checks the joint, so three random numbers are used up even when the
  // kick is ignored.
  const Vec4 spin = random_spin(scale);
  jbody_kick(set, joint, linear, spin);
}

void jbody_kick_random(JointBodySet* set, uint32_t joint) {
  Vec4 linear;
  // The draws go x, z, y and then the spin; another order would give different throws from the
  // same random sequence.
  linear.x = draw_centred() * kThrowScale;
  linear.z = draw_centred() * kThrowScale;
  linear.y = draw() * kLiftScale;  // never downward
  const Vec4 spin = random_spin(1.0f);
  jbody_kick(set, joint, linear, spin);
}

uint8_t jbody_get_contact(JointBodySet* set, uint32_t joint, Vec4* out) {
  const JointBodyRecord* r = record_of(set, joint);
  if (!r->new_contact) return 0;
  *out = r->contact_point;
  return uint8_t(r->contact_count);
}

uint8_t jbody_is_active(JointBodySet* set, uint32_t joint) { return record_of(set, joint)->active; }

uint8_t jbody_is_resting(JointBodySet* set, uint32_t joint) {
  return record_of(set, joint)->resting;
}

bool jbody_any_active(JointBodySet* set) {
  const Model* model = set->model.get();
  if (model == nullptr || !set->records) return false;
  // A resting body counts too, since coming to rest leaves active set.
  for (uint32_t j = 0; j < model->joint_count; ++j)
    if (record_of(set, j)->active) return true;
  return false;
}

void jbody_reset_all(JointBodySet* set) {
  const Model* model = set->model.get();
  if (model == nullptr || !set->records) return;
  for (uint32_t j = 0; j < model->joint_count; ++j) {
    JointBodyRecord* r = record_of(set, j);
    r->active = 0;
    r->contact_count = 0;
    r->contact_history = 0;
    r->new_contact = 0;
  }
}

void jbody_set_collision_mask(JointBodySet* set, uint32_t mask) {
  const Model* model = set->model.get();
  if (model == nullptr || !set->records) return;
  // jbody_setup puts the default mask back, so a mask of the caller's own has to be set after it.
  for (uint32_t j = 0; j < model->joint_count; ++j) record_of(set, j)->collision_mask = mask;
}

float jbody_get_speed(JointBodySet* set, uint32_t joint) {
  return length3(body_of(set, joint)->linear_velocity);
}
