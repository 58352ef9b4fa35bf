#pragma once
// The container shape of the two companion list files (file 481, the placements, and file 406,
// the sb06 points), little-endian: a 16-bit index count at 0, 16-byte index records from 4
// ({area code, record count, file offset, a word kept but not used}), and each area's records
// back to back at its offset. Read in place from the bytes actually read, never by casting.
#include <cstdint>

inline constexpr uint32_t kSbListHeadBytes = 4;
inline constexpr uint32_t kSbListIndexBytes = 16;

struct SbListIndex {
  uint32_t area;
  uint32_t count;
  uint32_t offset;
  uint32_t word;
};

uint16_t sb_read_u16le(const uint8_t* p);
uint32_t sb_read_u32le(const uint8_t* p);
float sb_read_f32le(const uint8_t* p);

// The first index record whose area is `area`, looked for among the index records that lie
// inside the size bytes; false when there is none. An index that runs past the bytes is cut
// there with one report (module, line of the caller's choosing through `what`).
bool sb_list_find(const uint8_t* file, uint32_t size, uint32_t area, SbListIndex* out,
                  const char* what);
// How many of the index record's records of record_bytes each lie wholly inside the bytes; a
// range that does not is cut at the last whole record with one report.
uint32_t sb_list_records_inside(const SbListIndex& index, uint32_t size, uint32_t record_bytes,
                                const char* what);

// The placement record (80 bytes in the file), its fields in file order.
inline constexpr uint32_t kSbPlacementBytes = 80;
struct SbPlacement {
  uint8_t data_class;  // object class of the data request (1 in practice)
  uint8_t kind;        // 0-8
  uint8_t variant;
  uint16_t facing;
  uint8_t weapon;  // 0xff none; for kinds 4 and 6 the variant
  uint8_t level;
  uint8_t param;
  uint8_t door;
  uint8_t cond;
  uint8_t emset;
  uint32_t flag_a, flag_b, flag_c;
  float pos[3];
  float home[3];
  float home_radius;
};
SbPlacement sb_placement_parse(const uint8_t* record);

// The placement's score: signed 32-bit, selected when 3 or more read as unsigned (so a negative
// score selects it too). flag_set answers whether game flag n is set.
int32_t sb_placement_score(const SbPlacement& p, bool (*flag_set)(uint32_t n));
