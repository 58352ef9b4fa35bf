#pragma once
// Jiggle joints: loose, swinging joints of certain models, fixed per object class and kind. A
// jiggled joint is turned every frame to point at a point that hangs from it on a rod, swings
// under a pull toward the ground, loses speed and may only swing within two angular windows.
// The sets live in the owner's console memory; the owner keeps the set's address.
#include <cstddef>
#include <cstdint>

#include "class/c_frame_basis.h"
#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct Model;

// The first 80 bytes of a record, as the built-in tables give them.
struct JiggleTableRecord {
  Vec4 hang_axis;    // A: the rod's direction in joint space
  Vec4 side_axis;    // B: fixes the roll of the joint's frame
  float stiffness;   // k: the pull toward the ground is 10 k a frame
  float rod_length;  // L, model units
  float damping;     // d: the share of the point's velocity kept each frame
  // Zone 0 is not read; zone 1 is window 2 (the pitch), zone 2 window 1 (the yaw).
  FrameAimZone zones[3];
  // Kept angles: [0] not read, [1] window 2's, [2] window 1's.
  int16_t kept[3];
  int8_t joint;
  int8_t driver;  // read only by the tables whose records follow a driver joint
  uint8_t zero[10];
};
static_assert(sizeof(JiggleTableRecord) == 80);
static_assert(offsetof(JiggleTableRecord, zones) == 44);
static_assert(offsetof(JiggleTableRecord, joint) == 68);

struct alignas(16) JiggleJoint {
  JiggleTableRecord r;
  uint32_t flags;  // bit 0 frozen (only the first record's is read)
  uint32_t spare[3];
  Mat4 frame;     // F: row 2 along A, row 1 along B
  Vec4 point;     // P, world units, w = 1
  Vec4 velocity;  // V
  emu::cptr<Model> model;
  uint16_t axis_code;  // of the z and y axes
  uint8_t pad[58];
};
static_assert(sizeof(JiggleJoint) == 256);

inline constexpr uint32_t kJiggleRecordBytes = 256;
inline constexpr uint32_t kJiggleFrozen = 0x1;
// Switch-word bit that keeps jiggle joints out of the game altogether.
inline constexpr uint32_t kSwitchNoJiggle = 0x800000;

enum JiggleMode : int32_t {
  kJiggleNone = -1,   // nothing is stepped
  kJiggleFree = 0,    // each record swings on its own
  kJiggleDriven = 1,  // each record's rest direction follows its driver joint
};

// The update mode of the class and kind (none while the class's logic is paused); the table and
// its record count go to the outputs (null and 0 without a table).
int32_t jiggle_table(uint8_t cls, uint8_t kind, const JiggleTableRecord** table, uint32_t* count);
// 256 bytes a record of the class's and kind's table; 0 while the switch bit is set.
uint32_t jiggle_buffer_size(uint8_t cls, uint8_t kind);
// Builds the set of an object of the class and kind on its model from buffer (console address)
// and stores its address in link (0 when the object gets none); returns the end of the used
// buffer. Nothing while the switch bit is set; a null buffer gives null. A record naming a joint
// the model does not have is reported and never stepped.
uint32_t jiggle_setup(emu::cptr<JiggleJoint>& link, uint32_t buffer, Model* model, uint8_t cls,
                      uint8_t kind);
// Once a frame, after the model's joints have their pose from the motion.
void jiggle_update(JiggleJoint* set, uint8_t cls, uint8_t kind);
// Set or clear the set's frozen bit; nothing without a set.
void jiggle_freeze(JiggleJoint* set);
void jiggle_unfreeze(JiggleJoint* set);

// The pieces, for the update and for tests.
void jiggle_bind(JiggleJoint* j, Model* model);
void jiggle_step(JiggleJoint* j, const Mat4* driver_pose);
void jiggle_driver_pose(Mat4& out, const JiggleJoint* j);
