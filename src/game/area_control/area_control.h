#pragma once
// Area control: the thin layer between the game state machine and the area scripts. It starts
// an area, runs the area's script once per in-area frame, commits an area change, and offers the
// scripts their three placements: the player at an entry point, a list of objects, and the
// hook-point objects of character 1.
#include <cstdint>

struct AreaState;

// One entry of an area's list of entry points, indexed by the door number.
struct AreaEntryPoint {
  int32_t x, y, z;  // whole units
  uint16_t yaw;     // 12-bit angle
  uint16_t unused;
};
static_assert(sizeof(AreaEntryPoint) == 16);

// One record of a placement list; the list ends at the first record whose end mark is negative.
struct AreaObjectRecord {
  int8_t end_mark;
  uint8_t cls;
  uint8_t kind;
  uint8_t sub;
  uint8_t number;        // the object's number (obj_find_numbered)
  uint8_t create_flags;  // ObjectCreateParams flags (bit 0 builds the model)
  uint16_t keys[6];      // trigger keys, copied for classes 5 and 6 only
  int16_t yaw;           // 12-bit angle
  float x, y, z;
};
static_assert(sizeof(AreaObjectRecord) == 32);

// A hook-point record: its 24 bytes belong to the class-5 kind-30 object that reads them.
inline constexpr uint32_t kHookPointBytes = 24;

// Once per area load, after the area's data is in memory: clears the area's per-run fields,
// resets the fog, runs the script's set-up and sets colours, collision group 20 and motion scale.
void area_start(AreaState* area);
// Once per in-area frame.
void area_frame(AreaState* area);
// Makes the requested next area and door current once the screen has faded out.
void area_commit_change(AreaState* area);
// The default fog and filter passes of an area; also the end of an event.
void area_fog_reset();

// Places the player (class 0, the game record's): a continued game at its stored position, the
// save-point warp's return position once, kept where it is, or else at the entry point.
void area_place_player(const AreaEntryPoint* entry);
// Creates the objects of one placement list; a record whose object cannot be made is skipped.
void area_spawn_objects(const AreaObjectRecord* first);
// Creates one class-5 kind-30 object per hook-point record, only while character 1 is played.
void area_spawn_kind30(const uint8_t* first, int32_t count);
