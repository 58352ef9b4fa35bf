/*
 * Checks event data blocks and stores them in the progress record, e blocks and t blocks in
 * separate slots. event_add_e_block and event_add_t_block both go through add_block, which runs
 * event_block_check before it keeps an address. The check copies the header first and then tests
 * the offsets in it against the block's size. The span's readers do no such test themselves, so
 * holds has to pass before a read.
 */
#include <cstring>

#include "diag/dbg_output.h"
#include "emu/memory/console_loads.h"
#include "game/flow/event_block.h"
#include "game/flow/progress.h"

uint8_t EventBlockSpan::u8(uint32_t addr) const { return *EmuBytes(addr); }
uint16_t EventBlockSpan::u16(uint32_t addr) const {
  uint16_t v;
  std::memcpy(&v, EmuBytes(addr), 2);
  return v;
}
uint32_t EventBlockSpan::u32(uint32_t addr) const { return EmuLoad32(addr); }
float EventBlockSpan::f32(uint32_t addr) const {
  float v;
  std::memcpy(&v, EmuBytes(addr), 4);
  return v;
}

namespace {

bool refuse(int line) {
  DbgReportOnce("event_block", line);
  return false;
}

// The list of 6-byte records ends with a slot byte of 0xff inside the block.
bool actor_list_ends(const EventBlockSpan& b, uint32_t at) {
  for (;; at += kEventActorRecordBytes) {
    // One byte is tested first because the end mark may be the block's last byte, with no room for
    // a whole record.
    if (!b.holds(at, 1)) return false;
    if (b.u8(at) == kEventListEnd) return true;
    if (!b.holds(at, kEventActorRecordBytes)) return false;
  }
}

bool filter_list_ends(const EventBlockSpan& b, uint32_t at) {
  for (; b.holds(at, 2); at += 2)
    if (b.u16(at) == kEventFilterListEnd) return true;
  return false;
}

}  // namespace

bool event_block_check(uint32_t data, uint32_t size) {
  if (size < sizeof(EventBlockHeader) || EmuReadableBytes(data, size) != size)
    return refuse(__LINE__);
  EventBlockHeader h;
  std::memcpy(&h, EmuBytes(data), sizeof h);
  const EventBlockSpan b{data, size};
  auto at = [&](uint32_t offset) { return data + offset; };
  // The offset is compared with size before it is used as an address, so data + offset cannot wrap
  // around 32 bits.
  if (h.actor_list >= size || !actor_list_ends(b, at(h.actor_list))) return refuse(__LINE__);
  if (h.script >= size || h.skip_script >= size) return refuse(__LINE__);
  if (h.filter_list >= size || !filter_list_ends(b, at(h.filter_list))) return refuse(__LINE__);
  if (h.focus_keys >= size || !b.holds(at(h.focus_keys), kEventFocusHead)) return refuse(__LINE__);
  if (h.cut_table >= size || h.motion_table >= size || h.sequence_table >= size)
    return refuse(__LINE__);
  // The test covers 32 entries of 4 bytes behind the 4-byte head, so the list needs 132 bytes from
  // its offset.
  if (h.light_list != 0 && (h.light_list >= size || !b.holds(at(h.light_list) + kEventLightListHead,
                                                             kEventLightListEntries * 4)))
    return refuse(__LINE__);
  return true;
}

namespace {

void add_block(uint8_t& count, uint32_t* slots, uint32_t* sizes, uint32_t data, uint32_t size,
               int line) {
  // A full table drops the block with a report, whose line tells an e block from a t block.
  if (count >= kEventBlockSlots) {
    DbgReportOnce("event_block", line);
    return;
  }
  // A bad block keeps its slot, empty, so that the later blocks keep their letters.
  const bool ok = event_block_check(data, size);
  slots[count] = ok ? data : 0;
  sizes[count] = ok ? size : 0;
  ++count;
}

}  // namespace

void event_add_e_block(uint32_t data, uint32_t size) {
  ProgressRecord& p = progress();
  add_block(p.e_block_count, p.e_blocks, p.e_block_sizes, data, size, __LINE__);
}
void event_add_t_block(uint32_t data, uint32_t size) {
  ProgressRecord& p = progress();
  add_block(p.t_block_count, p.t_blocks, p.t_block_sizes, data, size, __LINE__);
}
