// Frame packet arenas: two 1 MB arenas used by alternate frames, bump-allocated and never freed;
// an arena is reused two frames later, after its ordering table has been sent.
#include "class/c_system.h"
#include "diag/dbg_output.h"

namespace {
constexpr const char* kModule = "class\\c_system";
constexpr int kLineArenaFull = 1747;
constexpr uint8_t kRequestReserve = 2;
constexpr uint8_t kRequestRelease = 0;

uint64_t round16(uint64_t v) { return (v + 15) & ~uint64_t(15); }
}  // namespace

void* sys_packet_alloc(uint32_t size) {
  uint64_t start = round16(g_System.packet_cursor);
  uint64_t end = round16(start + size);
  if (end > g_System.packet_end) {
    DbgReportErrorAndBreak(kModule, kLineArenaFull);
    return nullptr;
  }
  g_System.packet_cursor = uint32_t(end);
  return emu::to_ptr<void>(uint32_t(start));
}

void sys_arena_select() {
  SystemObject& s = g_System;
  if (s.arena_change_pending) {
    // A reserve starts in a frame of index 0, a release in a frame of index 1: the other frame's
    // table, still to be sent, never points into memory that changes hands.
    if (s.buffer_index == 0 && s.arena_requested == kRequestReserve) {
      s.arena_reserve_active = 1;
      s.arena_change_pending = 0;
    } else if (s.buffer_index == 1 && s.arena_requested == kRequestRelease) {
      s.arena_reserve_active = 0;
      s.arena_change_pending = 0;
    }
  }
  uint32_t index = s.buffer_index & 1;
  if (s.arena_reserve_active) {
    s.packet_cursor = s.arena_base[index];
    s.packet_end = s.packet_cursor + s.arena_half;
  } else {
    s.packet_cursor = g_SysBlocks.packet_area + kArenaSize * (1 - index);
    s.packet_end = s.packet_cursor + kArenaSize;
  }
}

void sys_arena_reserve(uint32_t n) {
  if (n >= kPacketAreaSize) {
    // A reserve this large leaves no arena (or wraps the halves): refused.
    DbgPrintf("sys_arena_reserve: 0x%x bytes leave no packet arena; not reserved\n", n);
    return;
  }
  SystemObject& s = g_System;
  uint32_t area = g_SysBlocks.packet_area;
  s.arena_half = (kPacketAreaSize - n) / 2;
  s.arena_reserved_base = area;
  s.arena_base[0] = area + n + s.arena_half;
  s.arena_base[1] = area + n;
  s.arena_change_pending = 1;
  s.arena_requested = kRequestReserve;
}

void sys_arena_release() {
  g_System.arena_change_pending = 1;
  g_System.arena_requested = kRequestRelease;
}

void* sys_arena_reserved() {
  return g_System.arena_reserve_active ? emu::to_ptr<void>(g_System.arena_reserved_base) : nullptr;
}
