#pragma once
// Services of the stage objects and room characters that the rest of the game calls by name:
// placement and drop helpers, the pick-up objects' and puzzle props' steps, the owned objects'
// creators and the talk fields of the room characters that talk through triggers.
#include <cstddef>
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;

// Stores the 24-byte hook-point record in a new class-5 kind-30 object, placed by its type.
void sobj5_1e_place(GameObject* object, const void* hook_point);
// Drops a class-5 kind-0xa3 pickup holding count of the item at the object's position; flag is
// the game flag the pickup sets when taken (0 none).
void sobj5_a3_drop(GameObject* object, uint16_t item, uint8_t count, uint16_t flag);
// Creates the class-5 kind-0xa3 pickup of the item that rides the object's joint 0 at the
// offset, seen only while the object is; it falls when the object dies. flag is the game flag the
// pickup sets when taken.
void sobj5_a3_create(GameObject* object, const Vec4& offset, uint16_t item, uint8_t count,
                     uint16_t flag);
// The gift pickups of sb06's four gift rows, brought by the owner (the first one glows); one
// pickup the owner carries (null when none was made).
void sobj5_a3_create_set(GameObject* owner);
GameObject* sobj5_a3_create_owned(GameObject* owner);

// Pick-up stage objects of class 5 (kinds 20, 21, 95-97, 231): each steps by its routine byte
// and sets the trigger's first flag once it has opened.
void sobj5_14_run(GameObject* object);
void sobj5_15_run(GameObject* object);
void sobj5_5f_run(GameObject* object);
void sobj5_60_run(GameObject* object);
void sobj5_61_run(GameObject* object);
void sobj5_e7_run(GameObject* object);
// Puzzle props of class 6: dials (kind 0), number tiles (kind 1), the sequence game (kind 2).
void sobj6_1b_run(GameObject* object);
void sobj6_56_run(GameObject* object);
void sobj6_5c_run(GameObject* object);

// Class-6 objects of kinds 0x33 and 0x50 owned by the object; null when none is made.
GameObject* sobj6_33_create_for(GameObject* owner);
GameObject* sobj6_50_create_for(GameObject* owner);
// The class-5 flame of kind 0x51 that burns on its parent; null when none is made.
GameObject* sobj5_51_create_for(GameObject* parent);
// The class-6 kind-0x60 coat of the owner; nothing more when none is made.
void sobj6_60_create_for(GameObject* owner);

// The talk byte of a room character that talks through triggers: its routine sets 2 when ready.
inline constexpr uint8_t kTalkReady = 2;

// The camera a room character keeps while it holds the view: the eye, the three 12-bit angles
// and the focal length.
struct NpcCameraView {
  float eye[3];
  uint16_t angles[3];
  uint16_t spare;
  float focal_length;
};
static_assert(sizeof(NpcCameraView) == 24);

// The work of room character 26 (class 3), in the object's extra work: first the talk fields
// the voiced conversation reads, then the figure's own appear, service and leave state. Bit 0 of
// attach_mark is set at init; bit 7 of flags marks a service given.
struct Npc1aTalk {
  uint8_t talk;  // kTalkReady when ready
  uint8_t step;  // conversation step
  uint8_t attach_mark;
  uint8_t flags;
  uint8_t active;
  uint8_t reward;
  uint16_t face_sequence;
  uint16_t face_frame;
  uint16_t end_frame;
  uint32_t record;   // console address of the current talk record; its count word ends a service
  uint32_t trigger;  // console address of its first type-23 trigger (attached with line 30)
  uint8_t camera_mode;    // non-zero: the service holds the view and the figure stays after it
  uint8_t leave_counter;  // frames of the white fade
  uint8_t leaving;
  uint8_t present_loop;  // non-zero: the present state replays its motion
  uint8_t service_step;  // the step of the service sequence
  uint8_t spare[3];
  NpcCameraView saved_view;  // the camera as it was when the service began
};
static_assert(offsetof(Npc1aTalk, trigger) == 16 && offsetof(Npc1aTalk, camera_mode) == 20);
static_assert(sizeof(Npc1aTalk) == 52);

// Non-zero when the game flag the grapple point's placement record names is set.
int32_t sobj5_1e_flag_test(GameObject* point);
// Pulls the raft (kind 0x99, number 0) toward the point: the raft's own pull list sets how many
// frames the pull lasts (the frames given are the chain's own timing and are not used).
void sobj5_99_move_to(const Vec4* point, uint32_t frames);
