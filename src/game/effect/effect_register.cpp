// Effect-data registration: the persistent, bank-7 and area stores, the key index and the
// description block. Bank, entry and sizes come from chunk headers, so every one is checked
// against the tables and stores before anything is written.
#include <cstring>

#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_internal.h"
#include "game/effect/effect_services.h"

namespace {

constexpr const char* kModule = "effect";
// Report sites of the refusals.
constexpr int kLineBadKey = 1;
constexpr int kLineBadBlob = 2;
constexpr int kLineRecordsFull = 3;
constexpr int kLineStoreFull = 4;
constexpr int kLineBank7Full = 5;
constexpr int kLinePersistentOverArea = 6;
constexpr int kLineBadDescriptions = 7;
constexpr int kLineColourTablesOffWord = 8;

constexpr uint32_t kTextureIdBase = 0x0b;
constexpr uint32_t kPersistentTextureArea = 0, kBank7TextureArea = 9, kAreaTextureArea = 1;

void refuse(int line) { DbgReportError(kModule, line); }

uint8_t* store_end(EffectStores* s) { return s->data + kEffectStoreSize; }

// Blobs are placed on word boundaries, so their words and records can be read in place.
uint32_t placed_size(uint32_t size) { return (size + 3) & ~3u; }

TextureRecord* texture_for(uint8_t bank, uint8_t entry) {
  const uint32_t area = bank < kEffectPersistentBankEnd ? kPersistentTextureArea
                        : bank == kEffectSlotBank       ? kBank7TextureArea
                                                        : kAreaTextureArea;
  return vram_find_texture(area, kTextureIdBase + bank * 0x100u + entry * 0x10000u);
}

uint32_t read_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The head's two offsets must name a whole record inside the blob.
bool blob_ok(const uint8_t* blob, uint32_t size) {
  if (size < sizeof(EffectBlobHead)) return false;
  const uint64_t images = uint64_t(read_u32(blob + 4)) * 4,
                 list0 = uint64_t(read_u32(blob + 8)) * 4;
  return images + 4 <= size && list0 + sizeof(EffectFrameRecord) <= size;
}

}  // namespace

void effect_register_data(uint32_t data, uint8_t bank, uint8_t entry, uint32_t size) {
  if (bank >= kEffectBanks || entry >= kEffectEntries) return refuse(kLineBadKey);
  EffectStores* s = effect::ready_stores();
  if (!s) return;
  if (data == 0 || !emu::mem_range_ok(data, size) || !blob_ok(emu::to_ptr<uint8_t>(data), size))
    return refuse(kLineBadBlob);
  EffectManager& m = g_EffectManager;
  uint8_t& index = s->key_index[bank * kEffectEntries + entry];
  const bool held = s->records[index].key() == effect_key(bank, entry);
  uint32_t number = index;
  uint8_t* place = nullptr;
  if (bank > kEffectSlotBank) {
    if (held) {
      s->records[index].texture = texture_for(bank, entry);
      return;
    }
    number = m.persistent_records + m.area_records;
    if (number >= kEffectRecords) return refuse(kLineRecordsFull);
    if (placed_size(size) > uint32_t(store_end(s) - m.area_cursor.get()))
      return refuse(kLineStoreFull);
    place = m.area_cursor.get();
    ++m.area_records;
    m.area_cursor = place + placed_size(size);
  } else {
    // A new persistent record would take the first area record's number.
    if (!held && m.area_records != 0) return refuse(kLinePersistentOverArea);
    if (!held && m.persistent_records >= kEffectRecords) return refuse(kLineRecordsFull);
    if (bank == kEffectSlotBank) {
      if (size > kEffectBank7Size) return refuse(kLineBank7Full);
      place = s->bank7;
    } else if (held && size <= s->records[index].words * 4) {
      place = s->records[index].data.get();  // fits its old copy: no space is lost
    } else {
      // The area's data begins at the persistent cursor: a new copy would overwrite it.
      if (m.area_records != 0) return refuse(kLinePersistentOverArea);
      if (placed_size(size) > uint32_t(store_end(s) - m.persistent_cursor.get()))
        return refuse(kLineStoreFull);
      place = m.persistent_cursor.get();
      m.persistent_cursor = place + placed_size(size);
      m.area_cursor = m.persistent_cursor;
    }
    if (!held) number = m.persistent_records++;
  }
  index = uint8_t(number);
  EffectDataRecord& r = s->records[number];
  r.bank = bank;
  r.entry = entry;
  r.words = size / 4;
  r.data = place;
  r.texture = texture_for(bank, entry);
  std::memcpy(place, emu::to_ptr<uint8_t>(data), size);
}

void effect_register_descriptions(uint32_t data, uint32_t size) {
  EffectManager& m = g_EffectManager;
  m.descriptions = nullptr;
  m.description_sub = nullptr;
  m.descriptions_size = 0;
  // The descriptions carry 16-byte vectors: a block off a 16-byte boundary cannot be read in
  // place.
  if (data == 0 || data % alignof(EffectDescription) != 0 ||
      size < sizeof(EffectDescriptionBlock) || !emu::mem_range_ok(data, size))
    return refuse(kLineBadDescriptions);
  EffectDescriptionBlock head;
  std::memcpy(&head, emu::to_ptr<uint8_t>(data), sizeof head);
  const uint64_t records = sizeof head + uint64_t(head.count) * sizeof(EffectDescription);
  if (records > size || (head.has_colour_animation != 0 && head.colour_animation > size))
    return refuse(kLineBadDescriptions);
  m.descriptions = emu::cptr<uint8_t>(data);
  m.descriptions_size = size;
  if (head.has_colour_animation == 0) return;
  // The colour cycles read the tables' colours as words in place: tables off a word boundary
  // count as none, and the descriptions stay.
  if (head.colour_animation % 4 != 0) return refuse(kLineColourTablesOffWord);
  m.description_sub = emu::cptr<uint8_t>(data + head.colour_animation);
}
