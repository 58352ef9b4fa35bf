// The sb06 point list: the area's point records copied from file 406.
#include <array>
#include <cstring>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/flow/progress.h"
#include "game/player/sb06.h"
#include "game/player/sb_list_load.h"
#include "game/player/sb_lists.h"
#include "game/stage/area_state.h"

namespace {

// Loads the point list file into a buffer, finds the entry of the current area in it and copies
// that entry's records into a fixed table which the accessors hand out. The read flag keeps the
// loaded file across areas until sb06_points_forget clears it, while the records are copied anew
// on each read that passes the flag or area test. The status goes from reading to either copied or
// none.
constexpr const char* kModule = "sb06_points";
constexpr uint32_t kPointListBytes = 6144;
constexpr uint32_t kPointsFlag = 274;
constexpr uint16_t kPointsArea = 0x301;

struct Points {
  SbListBuffer buffer{};
  int32_t size = 0;
  bool read = false;
  SbListIndex found{};
  uint32_t status = 0;
  std::array<SbPoint, kSbPointsMax> points{};
  uint32_t count = 0;
};
Points g;

// The shared failure exit. Count and found are cleared along with the status, so points of an
// earlier area are not counted as this one's.
int32_t none() {
  g.found = SbListIndex{};
  g.status = kSbPointsNone;
  g.count = 0;
  return 0;
}

}  // namespace

int32_t sb06_points_read() {
  if (!game_flag_test(kPointsFlag) && area_current_code() != kPointsArea) return 0;
  g.status = kSbPointsReading;
  if (!g.read) {
    if (sb_list_buffer(g.buffer, kPointListBytes) == nullptr) return none();
    g.size = sb_list_load(kSbPointFile, g.buffer, kModule);
    if (g.size < 0) return none();
    // Set only once the load has succeeded, so a failed load is tried again on the next call.
    g.read = true;
  }
  return sb06_points_copy(emu::to_ptr<uint8_t>(g.buffer.address), uint32_t(g.size));
}

int32_t sb06_points_copy(const uint8_t* file, uint32_t size) {
  SbListIndex ix{};
  if (!sb_list_find(file, size, area_current_code(), &ix, kModule)) return none();
  uint32_t n = sb_list_records_inside(ix, size, kSbPointBytes, kModule);
  if (n > kSbPointsMax) {
    DbgPrintf("%s: area 0x%X has %u points, %u are kept\n", kModule, ix.area, n, kSbPointsMax);
    DbgReportOnce(kModule, __LINE__);
    // Clamped before the loop, so each index passes the slot check in sb06_point_copy.
    n = kSbPointsMax;
  }
  g.found = ix;
  g.status = kSbPointsCopied;
  for (uint32_t i = 0; i < n; ++i) sb06_point_copy(file + ix.offset + i * kSbPointBytes, i);
  g.count = n;
  return int32_t(n);
}

bool sb06_point_copy(const uint8_t* record, uint32_t index) {
  if (record == nullptr || index >= kSbPointsMax) {
    DbgPrintf("%s: point slot %u is past the %u slots\n", kModule, index, kSbPointsMax);
    DbgReportOnce(kModule, __LINE__);
    return false;
  }
  std::memcpy(g.points[index].bytes, record, kSbPointBytes);
  return true;
}

// Only the file is forgotten: points already copied and their count stay readable.
void sb06_points_forget() { g.read = false; }

const SbPoint* sb06_points() { return g.points.data(); }
uint32_t sb06_point_count() { return g.count; }
uint32_t sb06_point_status() { return g.status; }
SbListIndex sb06_points_found() { return g.found; }
