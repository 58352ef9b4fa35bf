#pragma once
// Rigid joint bodies: joints of a model that break loose and fall, tumble, bounce and slide on
// the stage as rigid bodies while every other joint keeps following the motion. A set lives in
// its object's console memory; every link in it is a console address. The simulation works in
// metres (model units x 0.01), one step of 0.03 a frame.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct Model;

// One rigid body; rows 0-2 of the orientation are the body's axes in world coordinates.
struct alignas(16) RigidBody {
  float mass;
  uint32_t spare04[3];
  Vec4 inertia;  // Ix, Iy, Iz about the body's axes, w = 0
  Vec4 position;
  Mat4 orientation;
  Vec4 linear_velocity;  // world, metres per second
  Vec4 angular_world;
  Vec4 angular_body;
  Vec4 force;  // accumulators, world
  Vec4 torque;
  Mat4 world;  // the orientation rows with the position as row 3
};
static_assert(sizeof(RigidBody) == 256);

// What drives one model joint.
struct alignas(16) JointBodyRecord {
  uint8_t active;         // the joint follows its body
  uint8_t resting;        // no longer simulated, still drives its joint
  uint8_t rest_counter;   // slow frames since the start, never cleared by speeding up
  uint8_t start_request;  // set by a kick: the next update starts the body
  uint32_t collision_mask;
  emu::cptr<Vec4> hull;  // joint-local model units, w = 1: own copy or the shared box
  uint32_t spare0c;
  Vec4 rest_position;  // bind-pose position in model space, w = 1
  float half_size[3];  // model units, for a joint with its own vertices
  uint32_t spare2c;
  Vec4 kick_linear;          // metres per second, w = 0
  Vec4 kick_angular;         // radians per second about the body's axes, w = 0
  emu::cptr<Vec4> previous;  // world units, as the last update left them
  emu::cptr<Vec4> current;   // world units, this frame
  uint32_t hull_count;
  uint32_t contact_count;    // frames on which a contact began since the kick
  Vec4 contact_point;        // world units, w = 1
  uint16_t contact_history;  // bit 0: a hull point hit the ground this frame
  uint16_t new_contact;      // 1 on the frame a contact began
  uint32_t spare74[3];
};
static_assert(sizeof(JointBodyRecord) == 128);

// An object's set; the records and bodies, one each per model joint, lie in the buffer given to
// jbody_setup.
struct alignas(16) JointBodySet {
  emu::cptr<Model> model;
  uint32_t owner_class;  // kept for the owner
  uint32_t owner_kind;
  emu::cptr<JointBodyRecord> records;
  emu::cptr<RigidBody> bodies;
  uint32_t spare14[3];
};
static_assert(sizeof(JointBodySet) == 32);

// The model's flag while bodies run: drawn at detail level 0 (the clipping program).
inline constexpr uint32_t kModelFlagJointBodies = 0x200;
// SystemStateB bit that holds the world still.
inline constexpr uint32_t kStateBWorldPause = 0x2000000;
inline constexpr uint32_t kJointBodyMaskDefault = 0x301;
inline constexpr uint32_t kJointBodyDefaultHullPoints = 8;
inline constexpr uint8_t kJointNoParent = 255;
// Bit 7 of a part's group byte marks the pieces that can break loose.
inline constexpr uint8_t kPartGroupBreakable = 0x80;

// Bytes the set's buffer needs (the set record itself not included); 0 means the object gets no
// set (no part of the model is in group 7).
uint32_t jbody_buffer_size(Model* model);
// Fills the set and lays its records out in buffer (console address, jbody_buffer_size bytes);
// returns the end of the used part.
uint32_t jbody_setup(JointBodySet* set, uint32_t buffer, Model* model, uint8_t cls, uint8_t kind);
// Once a frame, after the model's joint matrices have been computed from the motion.
void jbody_update(JointBodySet* set);
// The object step calls it after drawing the model; there is nothing to draw.
void jbody_draw(JointBodySet* set);

// Releases a joint with these velocities (w ignored); nothing for a joint outside the model.
void jbody_kick(JointBodySet* set, uint32_t joint, const Vec4& linear, const Vec4& angular);
// Releases with a random spin about the body's axes times scale.
void jbody_kick_random_spin(JointBodySet* set, uint32_t joint, const Vec4& linear, float scale);
// Releases with a random throw (never downward) and spin.
void jbody_kick_random(JointBodySet* set, uint32_t joint);

// The accessors below do not check the joint: callers pass joints of the model.
// On the frame a contact began: the contact point and the low byte of the contact count; else 0
// with out left alone.
uint8_t jbody_get_contact(JointBodySet* set, uint32_t joint, Vec4* out);
uint8_t jbody_is_active(JointBodySet* set, uint32_t joint);
uint8_t jbody_is_resting(JointBodySet* set, uint32_t joint);
bool jbody_any_active(JointBodySet* set);
// Every joint follows the motion again from the next frame.
void jbody_reset_all(JointBodySet* set);
void jbody_set_collision_mask(JointBodySet* set, uint32_t mask);
float jbody_get_speed(JointBodySet* set, uint32_t joint);
// Vertex count of the first group-7 part bound to the joint; 0 when none.
uint16_t jbody_joint_vertex_count(Model* model, uint32_t joint);

// The shared eight-point box of joints without vertices of their own (console memory).
const Vec4* jbody_default_hull();
