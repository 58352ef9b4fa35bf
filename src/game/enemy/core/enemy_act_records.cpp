/*
 * Turns the byte blocks of the enemy kinds into action records, field by field. The act_decode
 * overload fixes the record type, decode runs a Fields cursor over the block, and the read
 * overload for that type takes the fields in block order. The cursor remembers a short read, so
 * decode checks once after the last field and hands out either the full record or a zero one.
 * act_decode_chain uses the same cursor for a list whose length is known only from its ending
 * motion. The order and widths of the calls in each read are the block layout, so changing them
 * changes the data format.
 */
#include "game/enemy/core/enemy_act_records.h"

#include <cstring>

#include "diag/dbg_output.h"

namespace {

constexpr const char* kModule = "enemy action record";

// A cursor over one block: reads past the end give 0 and mark it short.
struct Fields {
  const uint8_t* p;
  size_t size;
  size_t at = 0;
  // Never set back to true, so one check after the last field covers them all.
  bool ok = true;

  uint32_t take(size_t n) {
    // A null block counts as short. Moving at to the end makes later reads fail too: with one byte
    // left, a failed u16 is not followed by a u8 that picks up the stray byte.
    if (p == nullptr || at + n > size) {
      ok = false;
      at = size;
      return 0;
    }
    uint32_t v = 0;
    // Built byte by byte, so neither alignment nor the host's byte order matters: 34 12 gives
    // 0x1234. n must not exceed 4, the width of v.
    for (size_t i = 0; i < n; ++i) v |= uint32_t(p[at + i]) << (8 * i);
    at += n;
    return v;
  }
  uint8_t u8() { return uint8_t(take(1)); }
  uint16_t u16() { return uint16_t(take(2)); }
  int16_t s16() { return int16_t(take(2)); }
  uint32_t u32() { return take(4); }
};

// Five packed bytes: motion at 0, hit_param at 2, turn_step at 3. The struct itself has padding
// before turn_step, so the block can't simply be copied over it.
void read(Fields& f, ActMotion& r) {
  r.motion = f.u16();
  r.hit_param = f.u8();
  r.turn_step = f.u16();
}
void read(Fields& f, ActMotionPair& r) {
  r.motion_a = f.u8();
  r.hit_param_a = f.u8();
  r.switch_frame = f.u16();
  r.motion_b = f.u8();
  r.hit_param_b = f.u8();
  r.blend_b = f.u16();
  r.start_frame_b = f.u16();
  r.turn_step = f.u16();
}
void read(Fields& f, ActMotionRec& r) {
  r.motion = f.u8();
  r.hit_param = f.u8();
  r.start_frame = f.u16();
  r.blend = f.u16();
  r.turn_step = f.u16();
  r.turn_offset = f.s16();
  r.clear_at_end = f.u16();
  r.mode_flags = f.u32();
}
void read(Fields& f, ActMotionRecUntil& r) {
  r.motion = f.u8();
  r.hit_param = f.u8();
  r.start_frame = f.u16();
  r.blend = f.u16();
  // Sits before turn_step, so the fields from there on lie two bytes later than in an ActMotionRec
  // block.
  r.end_frame = f.u16();
  r.turn_step = f.u16();
  r.turn_offset = f.s16();
  r.clear_at_end = f.u16();
  r.mode_flags = f.u32();
}
void read(Fields& f, ActChainEntry& r) {
  r.motion = f.u16();
  r.hit_param[0] = f.u8();
  r.hit_param[1] = f.u8();
  r.turn_step = f.u16();
  r.start_frame = f.u8();
  r.blend = f.u8();
  r.switch_frame = f.u16();
}
void read(Fields& f, ActMotionMove& r) {
  r.motion = f.u16();
  r.turn_step = f.u16();
  r.speed = f.u16();
  r.busy = f.u8();
}
void read(Fields& f, ActMotionTimed& r) {
  r.motion = f.u16();
  r.frames = f.u16();
  r.turn_step = f.u16();
  r.speed = f.u16();
  r.busy = f.u8();
}
void read(Fields& f, ActMotionThink& r) {
  r.motion = f.u8();
  r.think_mode = f.u8();
  r.think_sub = f.u8();
  r.think_param = f.u8();
  r.facing_window = f.u16();
  r.height_window = f.u16();
  r.near_distance = f.u16();
}
void read(Fields& f, ActAppear& r) {
  r.motion = f.u8();
  for (uint8_t& b : r.think) b = f.u8();
  r.facing_window = f.u16();
  r.height_window = f.u16();
  r.effect_a = f.u16();
  r.effect_b = f.u16();
  r.rise_height = f.u16();
}
void read(Fields& f, ActAppear3& r) {
  r.motion = f.u8();
  for (uint8_t& b : r.think) b = f.u8();
  r.facing_window = f.u16();
  r.effect_a = f.u16();
  r.effect_b = f.u16();
  r.landing_motion = f.u8();
  for (uint16_t& v : r.shake) v = f.u16();
}
void read(Fields& f, ActFlinch& r) {
  r.motion_alive = f.u8();
  r.blend_alive = f.u16();
  r.start_alive = f.u16();
  r.motion_dead = f.u8();
  r.blend_dead = f.u16();
  r.start_dead = f.u16();
  r.push_distance = f.u8();
  r.push_frames = f.u8();
}
void read(Fields& f, ActFlinchDir& r) {
  r.motion = f.u16();
  r.blend = f.u16();
  r.start_frame = f.u16();
}
void read(Fields& f, ActFlinchTurn& r) {
  r.motion = f.u32();
  r.turn_frames = f.u16();
}
void read(Fields& f, ActHeld& r) {
  r.motion = f.u8();
  r.recovery_motion = f.u8();
  r.hold_frames = f.u16();
}
void read(Fields& f, ActKnockback& r) { r.motion = f.u8(); }
void read(Fields& f, ActStagger& r) {
  r.motion = f.u8();
  r.recovery_motion = f.u8();
}
void read(Fields& f, ActMotionFace& r) {
  r.motion = f.u16();
  r.push_distance = f.u8();
  r.push_frames = f.u8();
}
void read(Fields& f, ActKnockdown& r) {
  r.fall_motion = f.u16();
  r.act_index = f.u8();
  r.get_up_motion = f.u16();
  r.lying_frames = f.u16();
  r.push_distance = f.u8();
  r.push_frames = f.u8();
}
void read(Fields& f, ActDownMotion& r) {
  r.fall_motion = f.u16();
  r.get_up_motion = f.u16();
  r.lying_frames = f.u16();
}
void read(Fields& f, ActFlinchPush& r) {
  r.motion = f.u16();
  r.blend = f.u16();
  r.start_frame = f.u16();
  r.act_index = f.u8();
  r.get_up_motion = f.u16();
  r.lying_frames = f.u16();
  // Signed here, unlike the push distance of the other records: byte 0xF0 gives -16.
  r.push_distance = int8_t(f.u8());
  r.push_frames = f.u8();
}
void read(Fields& f, ActDieFacing& r) {
  r.motion = f.u8();
  r.follow_up = f.u8();
  r.start_frame = f.u16();
  r.frames = f.u16();
}
void read(Fields& f, ActDeathMotion& r) {
  r.motion = f.u8();
  r.blend = f.u8();
  r.start_frame = f.u16();
  r.dissolve_frame = f.u16();
}
void read(Fields& f, ActReactTurn& r) {
  for (uint32_t& w : r.motion) w = f.u32();
}
void read(Fields& f, EnemyWindow& r) {
  r.facing = f.u16();
  r.height = f.u16();
  r.near_distance = f.u16();
  r.count_limit = f.u16();
}
// The records follow each other under one cursor, so two ActFlinchDir need 12 bytes, and a short
// second one voids the first as well.
template <typename T, size_t N>
void read(Fields& f, T (&pair)[N]) {
  for (T& r : pair) read(f, r);
}

template <typename T>
bool decode(const uint8_t* bytes, size_t size, T* out) {
  if (out == nullptr) return false;
  Fields f{bytes, size};
  // Filled apart from out, so a caller never gets a half-read record. Bytes left over after the
  // last field are not an error.
  T r{};
  read(f, r);
  if (!f.ok) {
    DbgReportOnce(kModule, __LINE__);
    const T none{};
    // T can be an array, which can't be assigned, hence memcpy.
    std::memcpy(out, &none, sizeof(T));
    return false;
  }
  std::memcpy(out, &r, sizeof(T));
  return true;
}

}  // namespace

bool act_decode(const uint8_t* b, size_t n, ActMotion* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActMotionPair* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActMotionRec* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActMotionRecUntil* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActMotionMove* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActMotionTimed* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActMotionThink* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActAppear* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActAppear3* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActFlinch* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActFlinchTurn* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActHeld* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActStagger* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActMotionFace* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActKnockdown* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActDownMotion* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActFlinchPush* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActDieFacing* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActDeathMotion* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActReactTurn* out) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, EnemyWindow* out) { return decode(b, n, out); }
// The pointer to an array keeps the length 2 in its type, so decode reads and copies both records.
bool act_decode(const uint8_t* b, size_t n, ActFlinchDir (*out)[2]) { return decode(b, n, out); }
bool act_decode(const uint8_t* b, size_t n, ActKnockback (*out)[2]) { return decode(b, n, out); }

size_t act_decode_chain(const uint8_t* bytes, size_t size, ActChainEntry* out, size_t max) {
  if (out == nullptr || max == 0) return 0;
  Fields f{bytes, size};
  // Leaves the last slot for an ending entry; with max 1 the loop doesn't run at all.
  for (size_t i = 0; i + 1 < max; ++i) {
    const size_t at = f.at;
    const uint16_t motion = f.u16();
    if (f.ok && (motion == kChainEnd8 || motion == kChainEnd16)) {
      out[i] = ActChainEntry{};
      out[i].motion = motion;
      return i + 1;
    }
    // Back to the motion word so that the entry is read whole. Only the position is restored: a
    // failed peek leaves ok false and ends in the cut below.
    f.at = at;
    ActChainEntry entry{};
    read(f, entry);
    if (!f.ok) {
      DbgReportOnce(kModule, __LINE__);
      // The partial entry is dropped for an ending one. A 25-byte block of ordinary motions gives
      // two entries, then this one at index 2, and the answer is 3.
      out[i] = ActChainEntry{};
      out[i].motion = kChainEnd16;
      return i + 1;
    }
    out[i] = entry;
  }
  DbgReportOnce(kModule, __LINE__);
  // With max 4, three entries were stored and slot 3 becomes the end.
  out[max - 1] = ActChainEntry{};
  out[max - 1].motion = kChainEnd16;
  return max;
}
