/*
 * Checks a chunk before it is stored: its id bytes must name a slot, its bytes must lie in console
 * memory and each record must end inside it. It shares the slot and record helpers with the store,
 * so both read the same layout.
 */
#include "class/c_settle.h"
#include "class/c_settle_slots.h"
#include "diag/dbg_output.h"

namespace {
constexpr const char* kSettleModule = "class\\c_settle";
constexpr int kLineBadSlot = 41;
constexpr int kLineListPastChunk = 42;
}  // namespace

using namespace settle;

bool settle_chunk_check(uint32_t data, uint32_t size, uint8_t b1, uint8_t b2, uint8_t b3) {
  if (slot_of(b1, b2, b3) < 0) {
    DbgReportOnce(kSettleModule, kLineBadSlot);
    return false;
  }
  const uint32_t first = list_offset(b1);
  if (data == 0 || size < first || !emu::mem_range_ok(data, size)) {
    DbgReportOnce(kSettleModule, kLineListPastChunk);
    return false;
  }
  // Fewer bytes than a record header left over at the end is padding, not a record.
  uint64_t at = first;
  while (at + sizeof(SettleRecord) <= size) {
    const SettleRecord r = read_record(data + uint32_t(at));
    // The size is widened first, so a huge one cannot wrap.
    at += sizeof(SettleRecord) + uint64_t(r.size);
    if (at > size) {
      DbgReportOnce(kSettleModule, kLineListPastChunk);
      return false;
    }
  }
  return true;
}
