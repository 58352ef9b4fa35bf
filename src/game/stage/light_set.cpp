// The current light set: parsing, the event's list of alternative sets, selection and the
// scripts' parameters.
#include "diag/dbg_output.h"
#include "emu/memory/console_loads.h"
#include "emu/memory/console_memory.h"
#include "game/stage/light.h"

// Starts zeroed, and a current_set of 0 means no lighting until a set is loaded.
LightManager g_LightManager{};

namespace {

template <typename T>
T* array_entry(uint32_t array, uint32_t count, uint32_t index) {
  // Callers' indexes come from scripts and stage objects: one beyond the set changes nothing.
  if (array == 0 || index >= count) return nullptr;
  return emu::to_ptr<T>(array) + index;
}

}  // namespace

// Leaves the ranking arrays alone; light_rank_reset clears those at the start of each selection.
void light_slots_clear() {
  LightManager& m = g_LightManager;
  for (LightSlot& s : m.slot) s = LightSlot{};
  for (DynamicLight& d : m.dynamic) d = DynamicLight{};
}

// The count bytes run ambient, zone, point, flicker. Counts 1, 2, 3, 0 need 4 + 20 + 104 + 120 =
// 248 bytes; a larger size passes, a smaller one is reported. Address 0 fails without a report, as
// it means no set.
bool light_set_check(uint32_t data, uint32_t size) {
  if (data == 0) return false;
  bool ok = size >= kLightSetHeader && (data & 3) == 0 && emu::mem_range_ok(data, size);
  if (ok) {
    const uint8_t* c = emu::to_ptr<uint8_t>(data);
    const uint64_t need = kLightSetHeader + uint64_t(c[0]) * sizeof(LightAmbientRecord) +
                          uint64_t(c[1]) * sizeof(LightZoneRecord) +
                          uint64_t(c[2]) * sizeof(LightPointRecord) +
                          uint64_t(c[3]) * sizeof(LightFlickerRecord);
    ok = need <= size;
    const auto* zone = reinterpret_cast<const LightZoneRecord*>(c + kLightSetHeader +
                                                                c[0] * sizeof(LightAmbientRecord));
    // The zones are read only once the size has proved sufficient. A set with zones but no
    // ambients fails here, since no index is below 0.
    for (uint32_t i = 0; ok && i < c[1]; ++i) ok = zone[i].ambient < c[0];
  }
  if (!ok) DbgReportError(kLightModule, kLightLineBadSet);
  return ok;
}

// Walks the arrays in the order light_set_check measured them. For a set at 0x1000 with counts 1,
// 2, 3, 0, ambients start at 0x1004, zones at 0x1018 and points at 0x1080, while flickers stays 0.
void light_set_parse(uint32_t data) {
  LightManager& m = g_LightManager;
  m.ambients = m.zones = m.points = m.flickers = 0;
  m.ambient_count = m.zone_count = m.point_count = m.flicker_count = 0;
  if (data != 0) {
    const uint8_t* c = emu::to_ptr<uint8_t>(data);
    m.ambient_count = c[0];
    m.zone_count = c[1];
    m.point_count = c[2];
    m.flicker_count = c[3];
    uint32_t at = data + kLightSetHeader;
    // A kind without records keeps a null array.
    auto take = [&at](uint32_t& array, uint8_t count, uint32_t record) {
      if (count != 0) array = at;
      at += count * record;
    };
    take(m.ambients, m.ambient_count, sizeof(LightAmbientRecord));
    take(m.zones, m.zone_count, sizeof(LightZoneRecord));
    take(m.points, m.point_count, sizeof(LightPointRecord));
    take(m.flickers, m.flicker_count, sizeof(LightFlickerRecord));
  }
  m.spare_array = 0;
  // Resets the counters without touching the dynamic lights, which burn on across a change of set.
  m.spare_count = m.dynamic_count = m.attached_count = m.stage_light_count = 0;
}

// Fills the table but leaves current_set and the parsed arrays as they were; the lighting changes
// only when light_set_select or light_set_default runs.
uint8_t light_set_list_install(uint32_t list, uint32_t block_end) {
  LightManager& m = g_LightManager;
  m.set_list = list;
  m.list_end = block_end;
  m.bad_sets = 0;
  for (uint32_t& e : m.set_table) e = 0;
  // The end is compared with the start before subtracting, as the unsigned difference would wrap.
  // The block must hold at least the 32 offsets, 128 bytes.
  if (list == 0 || block_end < list || block_end - list < kLightSetListSize * sizeof(uint32_t) ||
      !emu::mem_range_ok(list, block_end - list)) {
    if (list != 0) DbgReportError(kLightModule, kLightLineBadSet);
    m.set_list = 0;
    m.set_count = kLightNoList;
    return m.set_count;
  }
  // Entry 0 stands for the area's own set, so selecting 0 during an event brings it back.
  m.set_table[0] = m.first_set;
  for (int n = 1; n < kLightSetListSize; ++n) {
    // The list lies where the event block puts it, 4-aligned or not.
    const uint32_t offset = EmuLoad32(list + 4 * uint32_t(n));
    if (offset == 0) continue;
    // Tests the offset itself, because list + offset could wrap round to a low address.
    const bool inside = offset < block_end - list;
    const uint32_t set = list + offset;
    if (inside && light_set_check(set, block_end - set)) {
      m.set_table[n] = set;
    } else {
      if (!inside) DbgReportError(kLightModule, kLightLineBadSet);
      // The bit tells a damaged entry from an empty one: light_set_select accepts the first and
      // turns the lights off, but refuses the second.
      m.bad_sets |= 1u << n;
    }
  }
  m.set_index = 0;
  m.set_count = kLightSetListSize;
  return m.set_count;
}

// A refusal returns 255 and keeps the present lighting. With entry 5 empty, selecting 5 changes
// nothing; with bit 5 set in bad_sets, it returns 5 and leaves no set. Entry 0 skips the second
// check because it comes from the area's chunk, so list_end does not bound it.
uint8_t light_set_select(int8_t n) {
  LightManager& m = g_LightManager;
  if (n < 0 || n >= kLightSetListSize || m.set_list == 0) return 255;
  const bool bad = m.bad_sets & (1u << n);
  if (m.set_table[n] == 0 && !bad) return 255;
  // The scripts write into the sets in use; in a damaged block the sets may overlap, so one
  // checked at the install may no longer hold its counts.
  if (n != 0 && !bad && !light_set_check(m.set_table[n], m.list_end - m.set_table[n])) {
    m.bad_sets |= 1u << n;
    m.set_table[n] = 0;
  }
  m.current_set = m.set_table[n];  // a bad set lights nothing
  light_set_parse(m.current_set);
  m.set_index = uint8_t(n);
  return uint8_t(n);
}

// Index 255 marks this path apart from light_set_select(0), which loads the same set. The event's
// list stays installed.
void light_set_default() {
  LightManager& m = g_LightManager;
  m.current_set = m.first_set;
  light_set_parse(m.current_set);
  m.set_index = kLightSetFirst;
}

// Writes into the set's own records, so the change is still there when the set is selected again.
// Types 1 to 3 follow the record kinds and 5 is the flickers, which run only at value 1.
void light_set_param(uint32_t type, uint32_t index, uint8_t value) {
  const LightManager& m = g_LightManager;
  switch (type) {
    case 1:
      if (auto* z = array_entry<LightZoneRecord>(m.zones, m.zone_count, index)) z->active = value;
      break;
    case 2:
      if (auto* p = array_entry<LightPointRecord>(m.points, m.point_count, index)) p->flags = value;
      break;
    case 3:
      if (auto* a = array_entry<LightAmbientRecord>(m.ambients, m.ambient_count, index))
        a->active = value;
      break;
    case 5:
      if (auto* f = array_entry<LightFlickerRecord>(m.flickers, m.flicker_count, index))
        f->on = value;
      break;
    default:
      break;
  }
}

// Shifts the y of a zone's centre or of a point light. Deltas add up in the record; other types
// are ignored.
void light_add_param(uint32_t type, uint32_t index, float delta) {
  const LightManager& m = g_LightManager;
  if (type == 1) {
    if (auto* z = array_entry<LightZoneRecord>(m.zones, m.zone_count, index)) z->cy += delta;
  } else if (type == 2) {
    if (auto* p = array_entry<LightPointRecord>(m.points, m.point_count, index)) p->y += delta;
  }
}
