#pragma once
// The camera controller: the per-area driver of the game camera, kept in the game record. It
// binds the area's camera data, picks each frame the zone that holds the player (or follows him
// freely), and moves the camera toward the view of that zone by bounded steps.
//
// The record lives in console memory with the game record, so its pointers are console
// addresses and its layout is fixed.
#include <cstddef>
#include <cstdint>

#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct CameraData;
struct CameraDataSet;

struct alignas(16) CameraController {
  emu::cptr<CameraData> data;            // the area's camera data, null when it has none
  emu::cptr<CameraDataSet> current_set;  // null when none
  emu::cptr<Camera> camera;              // the camera driven (the game camera)
  uint8_t started;                       // 0 until the first update after a reset
  uint8_t spare0d[3];
  Vec4 desired_eye, previous_eye, smoothed_eye;
  Vec4 desired_target, previous_target, smoothed_target;
  float desired_focal, previous_focal, smoothed_focal;
  uint16_t desired_roll, previous_roll, smoothed_roll;  // 12-bit
  uint16_t spare82;
  int32_t current_entry;  // index in the current set, -1 none
  int32_t current_segment;
  int32_t previous_entry;  // the entry current before the latest change, -1 none
  uint32_t hold;           // cut-on-leave state of the current entry
  uint32_t gate_passed;    // gate entries: the player has passed the gate
  uint32_t leave_flags;    // leave flags 0x02 and 0x04 of the current entry's data
  float blend;             // per cent of the previous view still mixed in
  CollisionBody probe;     // sphere probe following the eye, for the area hooks
  emu::cptr<GameObject> lockon_target;
  int32_t lockon_hold;  // frames
  int32_t focal_timer;  // frames
  uint32_t spare13c;
};
static_assert(sizeof(CollisionBody) == 144);
static_assert(offsetof(CameraController, started) == 12);
static_assert(offsetof(CameraController, desired_eye) == 16);
static_assert(offsetof(CameraController, desired_target) == 64);
static_assert(offsetof(CameraController, desired_focal) == 112);
static_assert(offsetof(CameraController, desired_roll) == 124);
static_assert(offsetof(CameraController, current_entry) == 132);
static_assert(offsetof(CameraController, blend) == 156);
static_assert(offsetof(CameraController, probe) == 160);
static_assert(offsetof(CameraController, lockon_target) == 304);
static_assert(offsetof(CameraController, focal_timer) == 312);
static_assert(sizeof(CameraController) == 320);

// Binds the area's camera data (data null: the area has none) and loads the follow rail; the
// camera is reset. size is the chunk's length in bytes: data whose offsets or counts leave it are
// refused with one report and the area follows freely.
void cam_setup_area(CameraController* ctrl, Camera* camera, uint32_t data, uint32_t size);
// Makes the next cam_update start over with a snap; cam_init of the camera.
void cam_ctrl_reset(CameraController* ctrl);
// The per-frame step.
void cam_update(CameraController* ctrl);
// Current set = set n; a set number at or above the set count changes nothing.
void cam_select_data_set(CameraController* ctrl, uint32_t n);
// Switches the entries whose data carry the switch flag on or off.
void cam_zones_set_active(CameraController* ctrl, int32_t on);
// Zone value of the current entry; 0 with no data, no set or no current entry.
uint8_t cam_current_zone(const CameraController* ctrl);

// The game record's controller, bound by the game record's owner at start; null before.
void cam_bind_game_controller(CameraController* ctrl);
CameraController* cam_game_controller();
// A camera data chunk (type 25) registered by the resource manager: cam_setup_area of the game's
// controller and camera with it, then cam_ctrl_reset.
void cam_register_chunk(uint32_t data, uint32_t size);
