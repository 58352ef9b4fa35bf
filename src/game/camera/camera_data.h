#pragma once
// The camera data chunk (resource type 25): data sets of zone entries. Offsets in the file are
// from the chunk's start; registration turns them into console addresses once, in place. Every
// record lies in console memory with the chunk.
#include <cstdint>

#include "emu/memory/console_memory.h"

// Head: u32 set count, u32 current set (written at registration), then a u32 per set. 8 bytes.
struct CameraData {
  uint32_t set_count;
  uint32_t current_set;
};
static_assert(sizeof(CameraData) == 8);

// 16 bytes.
struct CameraDataEntry {
  uint8_t kind;  // kCamKind*; a kind above 5 matches wherever the player is
  uint8_t active;
  uint8_t zone_value;
  uint8_t spare3;
  uint32_t data;  // the kind's data
  uint32_t spare[2];
};
static_assert(sizeof(CameraDataEntry) == 16);

// Entry count, 12 bytes not read, then the entries. 16 bytes before them.
struct CameraDataSet {
  uint32_t entry_count;
  uint32_t spare[3];
};
static_assert(sizeof(CameraDataSet) == 16);

inline constexpr uint8_t kCamKindPath = 0;
inline constexpr uint8_t kCamKindPivot = 1;
inline constexpr uint8_t kCamKindGate = 2;
inline constexpr uint8_t kCamKindLift = 3;
inline constexpr uint8_t kCamKindGatedPath = 4;
inline constexpr uint8_t kCamKindRail = 5;

// One cross-section of a path. 64 bytes.
struct CameraSection {
  float a[4];  // one end; w = mix factor of eye mode 2
  float b[4];  // the other end; w = mix factor of target mode 3
  float eye[3];
  int16_t roll;  // 12-bit
  uint8_t cut_on_enter;
  uint8_t cut_on_leave;
  float target[3];
  float focal;
};
static_assert(sizeof(CameraSection) == 64);

// Data of paths, gates and gated paths (kinds 0, 2, 4). 16 bytes.
struct CameraPathData {
  uint32_t sections;
  float margin;  // truncated and taken as unsigned by the zone test
  uint8_t section_count;
  uint8_t flags;  // kCamPath*
  uint8_t eye_mode, target_mode, focal_mode, roll_mode;
  int16_t target_param;  // height offset of the player-based target
};
static_assert(sizeof(CameraPathData) == 16);

inline constexpr uint8_t kCamPathCut = 0x01;           // gates: cut on entering and leaving
inline constexpr uint8_t kCamPathLeaveOff = 0x02;      // leaving the entry makes it inactive
inline constexpr uint8_t kCamPathLeaveRelease = 0x04;  // ... and releases the 0x04 entries
inline constexpr uint8_t kCamPathSwitched = 0x08;      // switched by cam_zones_set_active
inline constexpr uint8_t kCamPathLockon = 0x10;        // lock-on framing
inline constexpr uint8_t kCamLeaveFlags = kCamPathLeaveOff | kCamPathLeaveRelease;

// Pivot (kind 1): the zone is tested like a path. 30 bytes used.
struct CameraPivotData {
  uint32_t sections;
  float margin;
  uint8_t section_count;
  uint8_t flags;  // 0x01 cuts on entering
  uint8_t spare[2];
  float centre_x, centre_z;
  float eye_height, target_height;
  uint16_t turn;  // 12-bit
  uint16_t spare2;
};
static_assert(sizeof(CameraPivotData) == 32);
inline constexpr uint32_t kCamPivotBytes = 30;

// Lift (kind 3): two sections, lower and upper. 12 bytes.
struct CameraLiftData {
  uint32_t sections;
  uint8_t spare[5];
  uint8_t flags;  // 0x01 cuts on entering
  int16_t radius;
};
static_assert(sizeof(CameraLiftData) == 12);

// Rail (kind 5): one 16-byte point every 80 bytes. 22 bytes used.
struct CameraRail {
  uint32_t points;
  uint8_t spare[4];
  uint8_t point_count;
  uint8_t flags;  // 0x10 lock-on framing
  uint8_t spare2[4];
  uint16_t target_height;
  uint16_t eye_height;
  uint16_t distance;
  uint16_t fov;  // degrees
  uint16_t spare3;
};
static_assert(sizeof(CameraRail) == 24);
inline constexpr uint32_t kCamRailBytes = 22;
inline constexpr uint32_t kCamRailPointStride = 80;

// True when every set, entry, kind's data, section range and rail point range of the chunk at
// data lies inside its size bytes (offsets as in the file, not yet relocated).
bool cam_data_check(uint32_t data, uint32_t size);
// Turns the chunk's offsets into console addresses and makes every entry active; current set =
// set 0. Only for a chunk that passed cam_data_check.
void cam_data_relocate(uint32_t data);

// Set n of relocated data (null when n is not below the set count), entry j of a set.
CameraDataSet* cam_data_set(const CameraData* data, uint32_t n);
CameraDataEntry* cam_set_entry(const CameraDataSet* set, uint32_t j);
inline CameraSection* cam_sections(uint32_t addr) { return emu::to_ptr<CameraSection>(addr); }
