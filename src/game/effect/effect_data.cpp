// The effect-data stores and tables: carving, lookup and the resets.
#include <cstring>

#include "game/effect/effect_internal.h"
#include "game/effect/effect_services.h"

namespace {

EffectStores* g_stores = nullptr;
// The cached pointer holds for one generation of console statics; a differing value makes
// effect_stores() fetch the stores anew.
uint32_t g_stores_generation = 0;

}  // namespace

namespace effect {

void empty_record(EffectDataRecord& r) { r = EffectDataRecord{0xff, 0xff, 0, nullptr, 0, nullptr}; }

// A manager reset by hand (tests, a fresh game record) has no cursors: they start at the store.
EffectStores* ready_stores() {
  EffectStores* s = effect_stores();
  // This test follows effect_stores() because that call nulls the persistent cursor when it
  // fetches the stores anew.
  if (s && !g_EffectManager.persistent_cursor) {
    g_EffectManager.persistent_cursor = s->data;
    g_EffectManager.area_cursor = s->data;
  }
  return s;
}

}  // namespace effect

EffectStores* effect_stores() {
  if (!g_stores || g_stores_generation != emu::console_static_generation()) {
    g_stores = emu::console_static<EffectStores>(1);
    g_stores_generation = emu::console_static_generation();
    if (g_stores)
      for (EffectDataRecord& r : g_stores->records) effect::empty_record(r);
    g_EffectManager.persistent_cursor = nullptr;
  }
  g_EffectManager.stores = g_stores;
  return g_stores;
}

EffectDataRecord* effect_data_find(uint16_t key) {
  const uint8_t bank = uint8_t(key), entry = uint8_t(key >> 8);
  EffectStores* s = effect_stores();
  if (!s || bank >= kEffectBanks || entry >= kEffectEntries) return nullptr;
  // A zeroed index byte leads to record 0, so an absent key still reaches a record; comparing the
  // record's own key is what turns it down.
  EffectDataRecord& r = s->records[s->key_index[bank * kEffectEntries + entry]];
  return r.key() == key ? &r : nullptr;
}

void effect_tables_reset() {
  EffectManager& m = g_EffectManager;
  EffectStores* s = effect_stores();
  if (s) {
    for (EffectDataRecord& r : s->records) effect::empty_record(r);
    std::memset(s->key_index, 0, sizeof s->key_index);
    m.colour_animation = s->colour_builtin;
  }
  m.persistent_cursor = s ? s->data : nullptr;
  m.area_cursor = m.persistent_cursor;
  m.persistent_records = 0;
  m.area_records = 0;
  const uint32_t noop = effect_routine_id(effect_noop_update);
  // Pointing the family slots at the no-op routine keeps a dispatch through them valid before a
  // family registers.
  for (uint32_t& slot : m.families) slot = noop;
}

// Drops banks 8-63: their records, their key-index bytes and the area cursor.
void effect_area_data_drop() {
  EffectManager& m = g_EffectManager;
  EffectStores* s = effect::ready_stores();
  if (!s) return;
  // Persistent records fill the front of the table, so their count is also the index of the first
  // area record.
  for (uint32_t i = m.persistent_records; i < kEffectRecords; ++i)
    effect::empty_record(s->records[i]);
  std::memset(s->key_index + (kEffectSlotBank + 1) * kEffectEntries, 0,
              (kEffectBanks - kEffectSlotBank - 1) * kEffectEntries);
  m.area_records = 0;
  // New area data is carved from the end of the persistent data, over what the dropped banks held.
  m.area_cursor = m.persistent_cursor;
}
