#pragma once
// What the water files share: grid addressing, the record checks and the report sites.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/stage/water.h"

namespace water {

inline constexpr const char* kModule = "class\\c_water";
inline constexpr int kLineWideRow = 565;      // a row wider than one batch
inline constexpr int kLineNoRoom = 566;       // the work heap cannot hold a surface
inline constexpr int kLineBadRecord = 567;    // a record that runs out of its memory
inline constexpr int kLineBadSize = 568;      // grid dimensions that make no grid
inline constexpr int kLineNoPatchRoom = 569;  // the frame arena cannot hold a floor patch

inline constexpr uint32_t kColumnPad = 4;  // floats of padding on each side of a row
inline constexpr uint32_t kMaxDimension = 1024;
inline constexpr uint32_t kBatchColumns = 800;
inline constexpr uint32_t kDimensionMask = 0x7fffffff;  // bit 31 of N and M is not a count

// The state-word bits the step reads.
inline constexpr uint32_t kStateAStop = 0x8000000;   // state word A
inline constexpr uint32_t kState0Stop = 0x20000;     // state word 0
inline constexpr uint32_t kStateBWorld = 0x2000000;  // state word B: the world pause

// Walks a list: the next record, null at the end record or where a record does not fit in its
// memory (reported once).
WaterSurface* first(WaterSurface* list);
WaterSurface* next(WaterSurface* s);

// True when the point's x and z lie in the surface's rectangle, bounds included.
inline bool contains(const WaterSurface& s, const Vec4& p) {
  return p.x >= s.min[0] && p.x <= s.max[0] && p.z >= s.min[2] && p.z <= s.max[2];
}

inline float* grid_f(uint32_t addr) { return emu::to_ptr<float>(addr); }

// The frame-buffer index now and the other one.
uint32_t current_buffer();

// Whether an area keeps per-cell timers.
bool area_has_timers(uint16_t area);

// Bytes of one buffer's packets for a grid of n columns and m rows in an area.
uint32_t packet_bytes(uint16_t area, uint32_t n, uint32_t m);
// Builds both buffers' packets at `at` (console address, 16-aligned); returns the end address.
uint32_t build_packets(WaterSurface* s, uint16_t area, uint32_t at);
// Sets the translation y of the grid matrix in buffer b's draw packet.
void packet_set_level(WaterSurface* s, uint32_t buffer, float level);

// The per-area vertex colours of the set-up.
void apply_area_colours(WaterSurface* s, uint16_t area);
// The per-area disturbances, on buffer p before the step.
void apply_disturbances(WaterSurface* s, uint16_t area, uint32_t p, uint32_t c);

// Resets the counters shared by a set of areas (area load).
void reset_shared_counters();

}  // namespace water
