// Opcode 10's motion table: a motion bank inside the event block. The motion controllers read a
// bank in place and trust its count and offsets, so the table is checked against the block
// before one of its motions is handed over.
#include "class/c_motion.h"
#include "class/c_motion_data.h"
#include "diag/dbg_output.h"
#include "game/event/event_internal.h"

namespace {

constexpr uint32_t kScaleBytes = 8;  // kinds 3 and 4: rotation and translation scale

bool bad(int line) {
  DbgReportOnce("event_player", line);
  return false;
}

}  // namespace

bool event_motion_ok(const EventBlockSpan& b, uint32_t table, uint32_t n, uint32_t class_index) {
  if (!b.holds(table, 4)) return bad(__LINE__);
  // A motion the table does not have, or an empty entry, is no motion: the controller answers
  // that itself.
  if (n >= b.u32(table)) return true;
  const uint32_t entry = table + 4 + 4 * n;
  if (!b.holds(entry, 4)) return bad(__LINE__);
  if (b.u32(entry) == 0) return true;
  const uint32_t record = table + b.u32(entry);
  if (!b.holds(record, 3)) return bad(__LINE__);
  const uint32_t frames = b.u16(record);
  const uint32_t channels = b.u8(record + 2);
  const uint32_t head = motion_record_head(channels);
  if (!b.holds(record, head + 4)) return bad(__LINE__);
  if (!b.holds(record + b.u32(record + head), 4 * frames)) return bad(__LINE__);
  // Kind 5 lists a record per frame, the others one data start per channel; the coded streams
  // of kinds 3 and 4 have their two scales behind the list.
  const uint32_t list = record + head + 4;
  const uint32_t words = class_index == kMotionClassMtx ? frames : channels;
  const bool scaled = class_index == kMotionClassDelta || class_index == kMotionClassSub;
  if (!b.holds(list, 4 * words + (scaled ? kScaleBytes : 0))) return bad(__LINE__);
  for (uint32_t i = 0; i < words; ++i)
    if (!b.holds(record + b.u32(list + 4 * i), 1)) return bad(__LINE__);
  return true;
}
