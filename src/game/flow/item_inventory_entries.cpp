// The inventory's entries: queries and changes by character and item kind.
#include <algorithm>
#include <cstring>

#include "diag/dbg_output.h"
#include "game/flow/item_inventory.h"
#include "game/flow/item_inventory_detail.h"
#include "game/sound/sound_services.h"

ItemInventory g_ItemInventory;

namespace {

constexpr const char* kModule = "item_inventory";

// Characters 1 and 2 carry their own versions of character 0's counted items 250-254.
constexpr int32_t kOwnFirst = 250, kVariantFirst = 378, kVariants = 5;
// Kinds 365 and 366 keep a 32-bit value in the count bytes of entries 372 and 373.
constexpr int32_t kValueKindA = 365, kValueKindB = 366, kValueEntryA = 372, kValueEntryB = 373;
// Kinds 320 and 321 raise character 2's charge rank; for the others they become 365 and 366.
constexpr int32_t kRankKindA = 320, kRankKindB = 321;
constexpr int32_t kTrackFirst = 176, kTrackLast = 191;
constexpr int32_t kEquipKindLast = 254, kEquipKindOther = 276;

ItemPlayerHooks g_hooks;
ItemModeRequest g_mode_request = nullptr;

ItemEntry& entry(int32_t kind) { return g_ItemInventory.entries[kind]; }
uint16_t attributes(int32_t kind) { return item_attribute(kind).attributes; }
uint16_t holder_bit(int32_t character) { return uint16_t(1u << character); }
// Looks at the table row as well as the entry, so a shared kind uses count 0 even while its entry
// is free.
bool shared(int32_t kind) { return (attributes(kind) | entry(kind).flags) & kItemShared; }
bool all_counts_zero(const ItemEntry& e) {
  return e.count[0] == 0 && e.count[1] == 0 && e.count[2] == 0 && e.count[3] == 0;
}
void free_entry(ItemEntry& e) {
  e.kind = 0;
  e.flags = 0;
}

// Reads the four count bytes as one 32-bit word in host byte order, so changing a single count of
// such an entry would change the value.
uint32_t value_of(int32_t entry_kind) {
  uint32_t v;
  std::memcpy(&v, entry(entry_kind).count, 4);
  return v;
}
void set_value(int32_t entry_kind, uint32_t v) { std::memcpy(entry(entry_kind).count, &v, 4); }

// Works in both directions: character 1 adding 252 gets 380, and character 0 adding 380 gets 252.
// Character 3 passes through unchanged.
int32_t variant_kind(int32_t character, int32_t kind) {
  if (character == 0 && kind >= kVariantFirst && kind < kVariantFirst + kVariants)
    return kind - kVariantFirst + kOwnFirst;
  if ((character == 1 || character == 2) && kind >= kOwnFirst && kind < kOwnFirst + kVariants)
    return kind - kOwnFirst + kVariantFirst;
  return kind;
}

// The first 365 or 366 given to character 0 or 1 takes over character 2's point balance.
void take_point_balance(int32_t character, int32_t kind) {
  if (character > 1 || (kind != kValueKindA && kind != kValueKindB)) return;
  const int32_t at = kind == kValueKindA ? kValueEntryA : kValueEntryB;
  // A value already stored is kept. While it is still 0, the next such add asks the hook again.
  if (value_of(at) != 0) return;
  set_value(at, g_hooks.point_balance_take ? g_hooks.point_balance_take() : 0);
}

// Changes one count byte: count 0 for shared kinds, else the character's own. An amount of 255
// stores the no-count mark; other amounts are added and clamped, so 95 plus 10 gives 99.
int32_t add_counted(int32_t character, int32_t kind, int32_t amount) {
  const uint16_t attr = attributes(kind);
  const int32_t slot = (attr & kItemShared) ? 0 : character;
  ItemEntry& e = entry(kind);
  if (e.kind == 0) {
    e.kind = uint16_t(kind);
    e.flags = uint16_t(attr | holder_bit(slot));
    // A free entry may still hold the count that item_mark_used left behind, so the sum has to
    // start from 0.
    e.count[slot] = 0;
  } else {
    e.flags |= uint16_t(attr | holder_bit(slot));
  }
  uint8_t& count = e.count[slot];
  if (amount == kItemNoCount) {
    count = kItemNoCount;
  } else {
    // The item-get screen turns this -1 into its message for a full count.
    if (count == kItemCountMax || count == kItemNoCount) return -1;
    count = uint8_t(std::clamp(count + amount, 0, kItemCountMax));
  }
  if ((kind >= kOwnFirst && kind <= kEquipKindLast) || kind == kEquipKindOther) {
    if (g_hooks.equip_refresh) g_hooks.equip_refresh();
  }
  return amount > 1 ? 2 : 1;
}

// Amounts do not add up here: the count byte is overwritten with the new amount. The result 0
// counts as taken in the item-get screen.
int32_t add_other(int32_t character, int32_t kind, int32_t amount) {
  if (kind >= kTrackFirst && kind <= kTrackLast) se_track_mark_item(kind);
  if (kind == kRankKindA || kind == kRankKindB) {
    if (character == 2) {
      if (g_hooks.charge_rank_set) g_hooks.charge_rank_set(1);
    } else {
      // The kind is swapped before the attributes are read, so flags and counts go to entry 365 or
      // 366 and entry 320 or 321 stays untouched.
      kind = kind == kRankKindA ? kValueKindA : kValueKindB;
    }
  }
  const uint16_t attr = attributes(kind);
  ItemEntry& e = entry(kind);
  // The used bit is masked out of the table's attributes, so a newly filled entry does not start
  // as used; the assignment below also drops a mark left from its last use.
  const uint16_t flags = uint16_t((attr & ~kItemUsed) | holder_bit(character));
  if (e.kind != 0) {
    e.flags |= flags;
  } else {
    e.kind = uint16_t(kind);
    e.flags = flags;
  }
  if (attr & kItemShared) {
    e.count[0] = uint8_t(amount);
  } else {
    // Each character holding the kind gets the new amount, not just the receiver: if character 0
    // holds it and character 1 is given 5, both counts become 5.
    for (int32_t c = 0; c < 4; ++c)
      if (e.flags & holder_bit(c)) e.count[c] = uint8_t(amount);
  }
  return 0;
}

}  // namespace

int32_t item_character(int32_t character) {
  if (character == 4) return 0;
  if (character >= 0 && character < 4) return character;
  DbgReportOnce(kModule, __LINE__);  // no such character: the call does nothing
  return -1;
}

bool item_kind_valid(int32_t kind) {
  if (kind >= 0 && kind < kItemKinds) return true;
  DbgReportOnce(kModule, __LINE__);  // no such item kind: queries answer 0, changes are refused
  return false;
}

void item_player_hooks_install(const ItemPlayerHooks& hooks) { g_hooks = hooks; }
const ItemPlayerHooks& item_player_hooks() { return g_hooks; }
void item_mode_request_install(ItemModeRequest request) { g_mode_request = request; }
int32_t item_mode_request(int32_t mode) { return g_mode_request ? g_mode_request(mode) : 0; }

int32_t item_count(int32_t character, int32_t kind) {
  const int32_t c = item_character(character);
  if (c < 0 || !item_kind_valid(kind)) return 0;
  const ItemEntry& e = entry(kind);
  if (e.kind == 0) return 0;
  const uint16_t held = e.flags | attributes(kind);
  const int32_t n = e.count[(held & kItemShared) ? 0 : c];
  // A count without its holder bit comes back negated, so a 3 written by item_count_set for a
  // character who does not hold the kind reads as -3.
  return (held & (holder_bit(c) | kItemShared)) ? n : -n;
}

// Unlike item_count, it does not ask whether the entry is free or held, so a count kept by
// item_mark_used is still returned.
int32_t item_get(int32_t kind, int32_t character) {
  const int32_t c = item_character(character);
  if (c < 0 || !item_kind_valid(kind)) return 0;
  return entry(kind).count[shared(kind) ? 0 : c];
}

int32_t item_flags(int32_t kind) {
  if (!item_kind_valid(kind)) return 0;
  return attributes(kind) | entry(kind).flags;
}

int32_t item_name_text_id(int32_t kind) { return item_attribute(kind).name_text; }
int32_t item_info_word(int32_t kind) { return item_attribute(kind).info; }
uint32_t item_sound_id(int32_t kind) { return item_attribute(kind).use_sound; }
int32_t item_equip_id(int32_t kind) { return item_attribute(kind).equip_id; }

void item_count_set(int32_t kind, int32_t character, int32_t value) {
  const int32_t c = item_character(character);
  if (c < 0 || !item_kind_valid(kind)) return;
  // Stores the low byte of the value without clamping, and a 0 does not free the entry.
  entry(kind).count[shared(kind) ? 0 : c] = uint8_t(value);
}

int32_t item_add(int32_t character, int32_t kind, int32_t amount) {
  const int32_t c = item_character(character);
  if (c < 0 || !item_kind_valid(kind)) return 0;
  // The variant is chosen first, so the attributes, the limit and the entry used below are those
  // of the variant.
  kind = variant_kind(c, kind);
  take_point_balance(c, kind);
  return (attributes(kind) & kItemCounted) ? add_counted(c, kind, amount)
                                           : add_other(c, kind, amount);
}

int32_t item_count_add(int32_t kind, int32_t character, int32_t delta) {
  const int32_t c = item_character(character);
  if (c < 0 || !item_kind_valid(kind)) return 0;
  const int32_t slot = shared(kind) ? 0 : c;
  ItemEntry& e = entry(kind);
  const int32_t n = e.count[slot];
  if (n == kItemNoCount || (n == 0 && delta < 0) || (n == kItemCountMax && delta > 0)) return 0;
  // A delta of 0 empties the count; any other keeps a count of 0-99 within 0-99 (no wrap to a
  // huge count). Counts above 99 are the mode items' stages (255 minus the stages to go), which
  // move by the delta up to 255.
  const int32_t top = n > kItemCountMax ? kItemNoCount : kItemCountMax;
  // With a count of 98 and a delta of 3 the top is 99 and the result 99; with a count of 250 the
  // top is 255 and the result 253.
  e.count[slot] = delta == 0 ? 0 : uint8_t(std::clamp(n + delta, 0, top));
  // Frees the entry once the last count is gone. While another character still has some, this
  // character's holder bit stays set at a count of 0.
  if (all_counts_zero(e)) item_remove(slot, kind);
  // A delta of -1 answers 255. A delta of 0 answers 0 even though it emptied the count, just like
  // a refusal.
  return delta & 0xff;
}

void item_remove(int32_t character, int32_t kind) {
  const int32_t c = item_character(character);
  if (c < 0 || !item_kind_valid(kind)) return;
  ItemEntry& e = entry(kind);
  // Adding an item copies the table's shared bit into the flags, so the flags alone decide here.
  if (e.flags & kItemShared) {
    e.count[0] = 0;
    free_entry(e);
    return;
  }
  e.count[c] = 0;
  // If characters 0 and 1 have counts 2 and 1, removing character 0 leaves the entry in place with
  // count 1 and clears only bit 0.
  if (all_counts_zero(e))
    free_entry(e);
  else
    e.flags &= uint16_t(~holder_bit(c));
}

int32_t item_mark_used(int32_t character, int32_t kind) {
  const int32_t c = item_character(character);
  if (c < 0 || !item_kind_valid(kind)) return 0;
  ItemEntry& e = entry(kind);
  if (e.kind == 0) return 0;
  if (!(e.flags & (holder_bit(c) | kItemShared))) return -1;
  // The entry is free again, but keeps its flags and counts until it is reused.
  e.flags |= kItemUsed;
  // From here item_count answers 0, while item_flags still shows 0x4000.
  e.kind = 0;
  return 1;
}

void item_entries_store(uint8_t* block) {
  if (block) std::memcpy(block, g_ItemInventory.entries, kItemEntriesBytes);
}

// The block must hold the full 4096 bytes; its entries replace the current ones without any check
// of kinds or counts.
void item_entries_restore(const uint8_t* block) {
  if (block) std::memcpy(g_ItemInventory.entries, block, kItemEntriesBytes);
}
