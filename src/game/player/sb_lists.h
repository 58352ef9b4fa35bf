#pragma once
// The companion lists of the area load: the placement list (file 481) selects the characters of
// the area, the door and the enemy set, and the sb06 point list (file 406) gives the area's
// points. Both files are read once per game into fixed buffers.
#include <cstdint>

#include "game/player/sb_list_file.h"

inline constexpr int32_t kSbPlacementFile = 481;
inline constexpr int32_t kSbPointFile = 406;
inline constexpr uint32_t kSbSelectionMax = 65;
inline constexpr uint32_t kSbPointsMax = 48;
inline constexpr uint32_t kSbPointBytes = 128;

// Point-list status: being read, the area's records copied, none (or no file).
inline constexpr uint32_t kSbPointsReading = 1;
inline constexpr uint32_t kSbPointsCopied = 3;
inline constexpr uint32_t kSbPointsNone = 4;

// One sb06 point record, kept as the file has it; its fields belong to sb06.
struct SbPoint {
  uint8_t bytes[kSbPointBytes];
};
static_assert(sizeof(SbPoint) == 128);

// Area-load step: the points, then (unless an event runs) the placements.
void sb_lists_read();
// The number of the area's records walked.
int32_t sb_placement_read();
// The number of point records copied.
int32_t sb06_points_read();
// 1 when every selected record made its character (or none was selected, or placement is off
// while an event runs), 0 when a creation failed.
int32_t sb_place_room();
// The walks over a file's bytes once read: the selection (with its data requests) and the copy
// of the area's points; the same results as the two reads.
int32_t sb_placement_select(const uint8_t* file, uint32_t size);
int32_t sb06_points_copy(const uint8_t* file, uint32_t size);
// Forgets both files at the start of a game, so that the next area load reads them again.
void sb_lists_reset();
// True when n is 0 or game flag n is set.
bool sb_flag_ok(uint32_t n);

// The selection of the last placement read.
uint32_t sb_selection_count();
const SbPlacement* sb_selection();
// The found index record of the last placement look-up.
SbListIndex sb_placement_found();

// The point records of the area, their count, the status and the found index record.
const SbPoint* sb06_points();
uint32_t sb06_point_count();
uint32_t sb06_point_status();
SbListIndex sb06_points_found();
// Clears the point list's read flag.
void sb06_points_forget();
