/*
 * Decodes the companion list files from raw bytes and keeps no state of its own. A caller looks up
 * its area's index record, has the record count cut to what the bytes hold, then parses and scores
 * the records one at a time. The parser takes no size, so that cut must come before it.
 */
#include "game/player/sb_list_file.h"

#include <cstring>

#include "diag/dbg_output.h"

uint16_t sb_read_u16le(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t sb_read_u32le(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float sb_read_f32le(const uint8_t* p) {
  // The bits are assembled first and then copied, so the result depends on neither the alignment
  // of p nor the byte order of the host.
  const uint32_t bits = sb_read_u32le(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

bool sb_list_find(const uint8_t* file, uint32_t size, uint32_t area, SbListIndex* out,
                  const char* what) {
  if (file == nullptr || size < kSbListHeadBytes) return false;
  const uint32_t count = sb_read_u16le(file);
  // The size test above keeps this subtraction from wrapping. With 40 bytes, (40 - 4) / 16 gives 2
  // whole index records.
  const uint32_t fit = (size - kSbListHeadBytes) / kSbListIndexBytes;
  if (count > fit) {
    DbgPrintf("%s: %u index records, %u fit in %u bytes\n", what, count, fit, size);
    DbgReportOnce(what, __LINE__);
  }
  const uint32_t n = count < fit ? count : fit;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* r = file + kSbListHeadBytes + i * kSbListIndexBytes;
    if (sb_read_u32le(r) != area) continue;
    *out = SbListIndex{sb_read_u32le(r), sb_read_u32le(r + 4), sb_read_u32le(r + 8),
                       sb_read_u32le(r + 12)};
    return true;
  }
  return false;
}

uint32_t sb_list_records_inside(const SbListIndex& index, uint32_t size, uint32_t record_bytes,
                                const char* what) {
  // An offset at or past the end gives room 0 instead of a wrapped difference. With size 1000,
  // offset 900 and 80-byte records, one fits.
  const uint32_t room = index.offset < size ? (size - index.offset) / record_bytes : 0;
  if (index.count <= room) return index.count;
  DbgPrintf("%s: area 0x%X names %u records at %u, %u lie inside %u bytes\n", what, index.area,
            index.count, index.offset, room, size);
  DbgReportOnce(what, __LINE__);
  return room;
}

SbPlacement sb_placement_parse(const uint8_t* r) {
  SbPlacement p{};
  p.data_class = r[1];
  p.kind = r[2];
  p.variant = r[3];
  p.facing = sb_read_u16le(r + 4);
  p.weapon = r[6];
  p.level = r[7];
  p.param = r[8];
  p.door = r[9];
  p.cond = r[10];
  p.emset = r[11];
  p.flag_a = sb_read_u32le(r + 12);
  p.flag_b = sb_read_u32le(r + 16);
  p.flag_c = sb_read_u32le(r + 20);
  for (int i = 0; i < 3; ++i) {
    p.pos[i] = sb_read_f32le(r + 32 + 4 * i);
    p.home[i] = sb_read_f32le(r + 48 + 4 * i);
  }
  p.home_radius = sb_read_f32le(r + 64);
  return p;
}

// With cond 0 each flag that is 0 or set adds 1, so three satisfied flags give 3, which selects
// the record, and one unmet flag leaves 2.
int32_t sb_placement_score(const SbPlacement& p, bool (*flag_set)(uint32_t n)) {
  auto ok = [flag_set](uint32_t n) { return n == 0 || flag_set(n); };
  auto set = [flag_set](uint32_t n) { return n != 0 && flag_set(n); };
  // Wrapping sums: the score is a 32-bit word.
  uint32_t s;
  if (!(p.cond & 1)) {
    s = ok(p.flag_a) ? 1 : 0;
  } else if (p.flag_a != 0 && !flag_set(p.flag_a)) {
    s = 3;
  } else {
    // Two is added below for satisfied b and c when cond bit 2 is clear, so zero flags there end
    // at 1, while two nonzero set flags reach 5.
    s = uint32_t(-1);
    if (set(p.flag_b) && set(p.flag_c)) s = 3;
  }
  if (!(p.cond & 2)) {
    s += (ok(p.flag_b) ? 1u : 0u) + (ok(p.flag_c) ? 1u : 0u);
  } else if (p.flag_b != 0 && !flag_set(p.flag_b)) {
    s += 2;
  } else {
    s -= 1;
    if (set(p.flag_c)) s += 3;
  }
  return int32_t(s);
}
