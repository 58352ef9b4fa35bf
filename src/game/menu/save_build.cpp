/*
 * Copies the running game into the save buffers and back, reaching game state through g_link and a
 * few globals. A slot is built in order: block, then the directory summary, which reads the
 * character record out of that block, then the header. Unlock bits are ORed between header,
 * profile and live settings, so loading an older save takes none away. Block values are plainly
 * overwritten on restore. What goes to the card is sealed after its last field is written.
 */
#include "game/menu/save_build.h"

#include <cstring>

#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

// Starts with null entries. Code below tests an entry before calling it, so the game side may
// install only part of the link.
SaveGameLink g_link;

constexpr uint32_t kRecordBytes = 936;
constexpr uint32_t kWeaponBytes = 80;
// Records and weapons come first in the record set, so the shared block starts at 3744 + 1920 =
// 5664.
constexpr uint32_t kSharedAt = kSaveRecordBytes + kSaveWeaponBytes;
constexpr uint32_t kCountMax = 999;
// The record's weapon kind byte, and the fields the summary shows.
constexpr uint32_t kRecordWeaponKind = 28;

// The settings keep the ranking as raw storage that is copied whole in both directions; a size
// mismatch would run past one of the two.
static_assert(sizeof(GameSettings::results) == sizeof(RankRecord));

RankRecord settings_rank() {
  RankRecord r;
  std::memcpy(&r, g_Settings.results, sizeof r);
  return r;
}

void settings_rank_set(const RankRecord& r) { std::memcpy(g_Settings.results, &r, sizeof r); }

// The profile is the SaveHeader part of g_SaveLoad itself, so writing through this reference
// changes the live record.
SaveHeader& profile() { return g_SaveLoad; }

// Without values_get the result keeps its zero defaults.
SaveGameValues values() {
  SaveGameValues v;
  if (g_link.values_get) g_link.values_get(&v);
  return v;
}

// Copied bytewise because record fields are read at byte offsets, where a cast pointer could be
// misaligned.
uint32_t load_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint16_t load_u16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

}  // namespace

void save_game_link_install(const SaveGameLink& link) { g_link = link; }

void save_state_save() {
  if (g_link.state_save) g_link.state_save();
}

void save_mark_block_loaded() {
  if (g_link.mark_block_loaded) g_link.mark_block_loaded();
}

// Adds to the header already in the buffer instead of replacing it, so the card's header should be
// read there first, as save_write_header does. Options are the exception: the current ones replace
// the stored ones.
void save_header_build() {
  SaveHeader& h = save_buffers().header;
  const SaveHeader& p = profile();
  const uint32_t* flags = g_link.game_flags ? g_link.game_flags() : nullptr;
  for (uint32_t i = 0; i < kEverSetWords; ++i)
    h.ever_set[i] |= (flags ? flags[i] : 0) | p.ever_set[i];
  if (const OptionSettings* o = options_settings_ptr()) h.options = *o;
  RankRecord live = settings_rank();
  h.rank.word |= p.rank.word | live.word;
  save_rank_merge(&h.rank, &live);
  h.unlock1 |= p.unlock1 | g_Settings.unlock;
  for (uint32_t i = 0; i < 4; ++i) h.unlock[i] |= p.unlock[i];
  // One slot in use is enough to set this. save_write_slot marks its slot before building the
  // header, so a first save already counts.
  uint8_t used = p.saved_game;
  for (const SlotSummary& s : save_buffers().directory.slots) used |= s.in_use;
  h.saved_game = used;
  h.unlock2_low |= uint16_t(p.unlock2_low | g_Settings.new_unlock);
  save_seal(&h, sizeof h);
}

// Snapshots the game into the buffer's block. The character records are copied as they stand, so
// save_state_save has to run before this to bring the current one up to date.
void save_block_build() {
  SaveBlock& b = save_buffers().block;
  if (const uint8_t* set = g_link.record_set ? g_link.record_set() : nullptr) {
    std::memcpy(b.records, set, sizeof b.records);
    std::memcpy(b.weapons, set + kSaveRecordBytes, sizeof b.weapons);
    std::memcpy(b.shared, set + kSharedAt, sizeof b.shared);
  }
  // Unlike record_set, the results of these getters are not tested for null: an installed one must
  // return storage as large as the block's array.
  if (g_link.game_flags) std::memcpy(b.game_flags, g_link.game_flags(), sizeof b.game_flags);
  if (g_link.area_masks) std::memcpy(b.area_masks, g_link.area_masks(), sizeof b.area_masks);
  if (g_link.items_store) g_link.items_store(b.items);
  bgm_area_flags_save(b.music);
  b.area = g_AreaState.area;
  b.door = g_AreaState.door;
  b.enemy_set = g_AreaState.emset;
  b.event = g_AreaState.event;
  const SaveGameValues v = values();
  b.stock = v.stock;
  std::memcpy(b.position, v.position, sizeof b.position);
  b.angle = v.angle;
  b.character = v.character;
  b.room_mask = v.room_mask;
  b.play_time = v.play_time;
  b.counter = v.counter;
  b.difficulty = v.difficulty;
  b.hp_band = v.hp_band;
  b.save_count = g_SaveLoad.save_counter;
  b.challenge = v.challenge;
  std::memcpy(b.costumes, v.costumes, sizeof b.costumes);
  b.special_start = v.special_start;
  std::memcpy(b.visited, g_StageBVisited.words, sizeof b.visited);
  b.start_request = g_Settings.start_kind;
  // The format keeps the countdown's low half only.
  b.countdown = uint16_t(v.countdown);
  // The seal covers the whole block, so a field changed after this would fail verification on
  // reading.
  save_seal(&b, sizeof b);
}

// Reads block_copy in g_SaveLoad, not the buffer block that save_block_build fills.
void save_block_restore() {
  const SaveBlock& b = g_SaveLoad.block_copy;
  if (uint8_t* set = g_link.record_set ? g_link.record_set() : nullptr) {
    std::memcpy(set, b.records, sizeof b.records);
    std::memcpy(set + kSaveRecordBytes, b.weapons, sizeof b.weapons);
    std::memcpy(set + kSharedAt, b.shared, sizeof b.shared);
  }
  if (g_link.game_flags) std::memcpy(g_link.game_flags(), b.game_flags, sizeof b.game_flags);
  if (g_link.area_masks) std::memcpy(g_link.area_masks(), b.area_masks, sizeof b.area_masks);
  if (g_link.items_restore) g_link.items_restore(b.items);
  bgm_area_flags_load(b.music);
  g_AreaState.area = b.area;
  g_AreaState.door = b.door;
  g_AreaState.emset = b.enemy_set;
  g_AreaState.event = b.event;
  // The struct is passed on whole, so a field added to SaveGameValues must be copied here and in
  // save_block_build, or loading resets it to its default. The countdown returns as its low 16
  // bits: 70000 saved comes back as 4464.
  SaveGameValues v;
  v.stock = b.stock;
  std::memcpy(v.position, b.position, sizeof v.position);
  v.angle = b.angle;
  v.character = b.character;
  v.room_mask = b.room_mask;
  v.play_time = b.play_time;
  v.counter = b.counter;
  v.difficulty = b.difficulty;
  v.hp_band = b.hp_band;
  v.challenge = b.challenge;
  std::memcpy(v.costumes, b.costumes, sizeof v.costumes);
  v.special_start = b.special_start;
  v.countdown = b.countdown;
  if (g_link.values_set) g_link.values_set(v);
  std::memcpy(g_StageBVisited.words, b.visited, sizeof b.visited);
  g_Settings.start_kind = b.start_request;
  // The counter moves on when loading, and the next block built stores it. A count of 5 becomes 6;
  // 998 and 999 both give 999.
  g_SaveLoad.save_counter = b.save_count + 1u >= kCountMax ? kCountMax : b.save_count + 1u;
  // The head the game start reads.
  SaveBlockHead& head = g_SaveLoad.loaded;
  head.area = b.area;
  head.door = b.door;
  head.enemy_set = b.enemy_set;
  head.character = b.character;
  head.difficulty = b.difficulty;
  head.hp_band = b.hp_band;
  head.special_start = uint8_t(b.special_start);
  // One costume per byte, the first lowest: 1, 2, 3 pack to 0x030201.
  head.options =
      uint32_t(b.costumes[0]) | uint32_t(b.costumes[1]) << 8 | uint32_t(b.costumes[2]) << 16;
  head.play_time = b.play_time;
  std::memcpy(head.player_settings, b.shared, sizeof head.player_settings);
}

void save_summary_build(int32_t n) {
  SaveDirectory& d = save_buffers().directory;
  // A slot out of range or not in use keeps its summary, but the directory is still sealed below.
  if (n >= 0 && n < int32_t(kSaveSlots) && d.slots[n].in_use) {
    SlotSummary& s = d.slots[n];
    const SaveBlock& b = save_buffers().block;
    const SaveGameValues v = values();
    s.difficulty = v.difficulty;
    s.area = g_AreaState.area;
    s.play_time = v.play_time;
    s.zero = 0;
    s.save_count = g_SaveLoad.save_counter;
    s.character = v.character;
    // The mask keeps the index within the four records: character 2 starts at 2 * 936 = 1872.
    const uint8_t* record = b.records + (v.character & 3u) * kRecordBytes;
    s.record_byte26 = record[26];
    for (uint32_t i = 0; i < 3; ++i) s.record_words[i] = load_u32(record + 12 + 4 * i);
    s.record_half24 = load_u16(record + 24);
    // A character without the weapon has no record for it: the summary shows zeros.
    const uint8_t* weapon =
        g_link.weapon_info ? g_link.weapon_info(v.character, record[kRecordWeaponKind]) : nullptr;
    s.weapon_half4 = weapon ? load_u16(weapon + 4) : 0;
    s.weapon_byte7 = weapon ? weapon[7] : 0;
    s.equip_count = g_link.equip_count ? g_link.equip_count() : 0;
    s.equip_item = uint8_t(g_link.equip_item_id ? g_link.equip_item_id() : 0);
    s.special_start = uint8_t(v.special_start);
  }
  save_seal(&d, sizeof d);
}

// Folds the buffer's header into the profile; options are taken over as they are. Settings are not
// touched until save_profile_apply.
void save_profile_merge() {
  SaveHeader& p = profile();
  const SaveHeader& h = save_buffers().header;
  for (uint32_t i = 0; i < kEverSetWords; ++i) p.ever_set[i] |= h.ever_set[i];
  if (g_link.persistent_flags)
    std::memcpy(g_link.persistent_flags(), p.ever_set, sizeof p.ever_set);
  p.options = h.options;
  p.rank.word |= h.rank.word;
  save_rank_merge(&p.rank, &h.rank);
  p.unlock1 |= h.unlock1;
  for (uint32_t i = 0; i < 4; ++i) p.unlock[i] |= h.unlock[i];
  p.saved_game |= h.saved_game;
  p.unlock2_low |= h.unlock2_low;
}

void save_profile_apply() {
  const SaveHeader& p = profile();
  if (g_link.persistent_flags)
    std::memcpy(g_link.persistent_flags(), p.ever_set, sizeof p.ever_set);
  options_apply_saved(&p.options);
  RankRecord r = settings_rank();
  r.word |= p.rank.word;
  // Scores and values replace the live ones, which loses nothing on a load: save_header_build and
  // save_profile_merge have already merged the live ranking into the profile.
  std::memcpy(r.scores, p.rank.scores, sizeof r.scores);
  std::memcpy(r.values, p.rank.values, sizeof r.values);
  settings_rank_set(r);
  g_Settings.unlock |= p.unlock1;
  g_Settings.new_unlock |= p.unlock2_low;
}
