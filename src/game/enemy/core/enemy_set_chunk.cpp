// The enemy-set chunk: checked whole when it arrives, then the current sub-group's set copied
// into the game heap for the area.
#include <cstring>

#include "diag/dbg_output.h"
#include "game/enemy/core/enemy_set.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"

namespace {

constexpr const char* kModule = "enemy set chunk";

uint32_t read_u32le(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// How many offsets the table holds: up to the smallest non-zero offset (or the chunk's end).
uint32_t offset_count(const uint8_t* chunk, uint32_t size) {
  uint32_t end = size;
  for (uint32_t at = 0; at + 4 <= end; at += 4) {
    const uint32_t o = read_u32le(chunk + at);
    if (o != 0 && o < end) end = o;
  }
  return end / 4;
}

// One set at offset o: its header, entries and point groups inside the chunk.
bool set_fits(const uint8_t* chunk, uint32_t size, uint32_t o) {
  if (uint64_t(o) + kSetHeaderBytes > size) return false;
  const uint8_t* h = chunk + o;
  uint64_t at = uint64_t(o) + kSetHeaderBytes +
                uint64_t(h[kSetHeadEntries] + h[kSetHeadRespawns]) * kSetEntryBytes;
  if (at > size) return false;
  for (uint32_t g = 0; g < h[kSetHeadGroups]; ++g) {
    if (at + kSetGroupHeadBytes > size) return false;
    at += kSetGroupHeadBytes + uint64_t(chunk[at + 1]) * kSetPointBytes;
    if (at > size) return false;
  }
  return true;
}

uint32_t aligned(uint32_t n) { return (n + kSetAlign - 1) & ~(kSetAlign - 1); }

// The point group of the event in a checked set: its head, or null when none matches.
const uint8_t* group_of_event(const uint8_t* set, uint8_t event) {
  const uint8_t* g =
      set + kSetHeaderBytes + (set[kSetHeadEntries] + set[kSetHeadRespawns]) * kSetEntryBytes;
  for (uint32_t i = 0; i < set[kSetHeadGroups]; ++i) {
    if (g[0] == event) return g;
    g += kSetGroupHeadBytes + g[1] * kSetPointBytes;
  }
  return nullptr;
}

void copy_points(EnemySetPoint* out, const uint8_t* in, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i, in += kSetPointBytes) {
    out[i].x = int32_t(read_u32le(in));
    out[i].y = int32_t(read_u32le(in + 4));
    out[i].z = int32_t(read_u32le(in + 8));
    out[i].yaw = int16_t(in[12] | in[13] << 8);
    out[i].group = in[14];
    out[i].use = in[15];
  }
}

}  // namespace

bool enemy_set_chunk_check(const uint8_t* chunk, uint32_t size) {
  if (chunk == nullptr || size < 4) return false;
  uint32_t end = size;
  for (uint32_t s = 0; 4 * (s + 1) <= end; ++s) {
    const uint32_t o = read_u32le(chunk + 4 * s);
    if (o == 0) continue;
    // An offset into the table before its own end says the table is shorter than it is.
    if (o < 4 * (s + 1) || !set_fits(chunk, size, o)) return false;
    if (o < end) end = o;
  }
  return true;
}

uint32_t enemy_set_chunk_offset(const uint8_t* chunk, uint32_t size, uint32_t sub_group) {
  if (sub_group >= offset_count(chunk, size)) return 0;
  return read_u32le(chunk + 4 * sub_group);
}

void enemy_set_chunk_register(uint32_t data, uint32_t size) {
  EnemySet& m = enemy_set();
  m.header = nullptr;
  m.entries = m.respawns = nullptr;
  m.points = nullptr;
  m.point_count = m.usable_count = 0;
  const uint8_t* chunk = data ? emu::to_ptr<const uint8_t>(data) : nullptr;
  if (!enemy_set_chunk_check(chunk, size)) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  if (enemy_set_area_cleared()) return;
  const uint32_t o = enemy_set_chunk_offset(chunk, size, enemy_set_sub_group());
  if (o == 0) return;
  const uint8_t* set = chunk + o;
  const uint8_t* group = group_of_event(set, g_AreaState.event);
  if (group != nullptr && group[1] == 0) return;
  const uint32_t points = group ? group[1] : 0;
  const uint32_t entry_bytes = set[kSetHeadEntries] * kSetEntryBytes;
  const uint32_t respawn_bytes = set[kSetHeadRespawns] * kSetEntryBytes;
  const uint32_t total = aligned(kSetHeaderBytes) + aligned(entry_bytes) + aligned(respawn_bytes) +
                         points * kSetPointBytes;
  auto* block = static_cast<uint8_t*>(heap_alloc(game_heap(), total, kSetAlign));
  if (block == nullptr) return;
  uint8_t* at = block;
  std::memcpy(at, set, kSetHeaderBytes);
  m.header = at;
  at += aligned(kSetHeaderBytes);
  std::memcpy(at, set + kSetHeaderBytes, entry_bytes);
  m.entries = reinterpret_cast<EnemySetEntry*>(at);
  at += aligned(entry_bytes);
  std::memcpy(at, set + kSetHeaderBytes + entry_bytes, respawn_bytes);
  m.respawns = reinterpret_cast<EnemySetEntry*>(at);
  at += aligned(respawn_bytes);
  auto* out = reinterpret_cast<EnemySetPoint*>(at);
  if (group) copy_points(out, group + kSetGroupHeadBytes, points);
  m.points = out;
  m.point_count = uint16_t(points);
  for (uint32_t i = 0; i < points; ++i)
    if (out[i].use != kPointStart) ++m.usable_count;
}
