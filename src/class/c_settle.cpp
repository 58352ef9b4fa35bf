/*
 * Keeps one record list per slot and finds the payload that fits the running event's current
 * frame. settle_store_add files a chunk by its id bytes; settle_find takes the slot from the event
 * clock and walks the list. Only addresses are kept, so a chunk must stay in place while its slot
 * is in use.
 */
#include <cstring>

#include "class/c_physics_scene.h"
#include "class/c_settle.h"
#include "class/c_settle_slots.h"

namespace {

using namespace settle;

// A slot's record list: [start, end) in console memory; start 0 = empty.
struct SettleSlot {
  uint32_t start;
  uint32_t end;
};
SettleSlot g_slots[kSettleSlotCount];

int event_slot(uint8_t group) {
  const EventClock e = scene_event_clock();
  if (group > kSettleGroupD || e.list >= kListSelectors || e.number >= kListNumbers) return -1;
  // Group 1, list 1, number 3 gives 16 + 8 + 3 = 27.
  return group * kSettleSlotsPerGroup + kListNumbers * e.list + e.number;
}

}  // namespace

void settle_store_init() { std::memset(g_slots, 0, sizeof g_slots); }

void settle_store_add(uint32_t data, uint32_t size, uint8_t b1, uint8_t b2, uint8_t b3) {
  const int slot = slot_of(b1, b2, b3);
  if (slot < 0 || data == 0 || size < list_offset(b1)) return;
  g_slots[slot] = SettleSlot{data + list_offset(b1), data + size};
}

uint32_t settle_find(uint8_t group, uint8_t record_kind, uint8_t cls, uint8_t kind, int32_t variant,
                     uint8_t count, uint32_t need) {
  const int slot = event_slot(group);
  if (slot < 0 || g_slots[slot].start == 0) return 0;
  const uint16_t now = scene_event_clock().frame;
  const uint32_t end = g_slots[slot].end;
  // Held in 64 bits so that a large payload size cannot wrap round and pass the end test.
  uint64_t at = g_slots[slot].start;
  while (at + sizeof(SettleRecord) <= end) {
    const SettleRecord r = read_record(uint32_t(at));
    // Records rise by frame, so none after this one can match.
    if (r.frame > now) break;
    const uint64_t payload = at + sizeof(SettleRecord);
    if (payload + r.size > end) break;
    if (r.frame == now && r.kind == record_kind && r.cls == cls && r.obj_kind == kind &&
        (variant < 0 || r.variant == variant) && r.count == count) {
      // A payload too short for what it would restore is not taken.
      if (r.size >= need) return uint32_t(payload);
    }
    at = payload + r.size;
  }
  return 0;
}
