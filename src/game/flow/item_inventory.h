#pragma once
// The item inventory: what each player-side character carries, by item kind 0-511. Character 4
// is taken as character 0 everywhere. A kind of 512 or more is no item: queries answer 0 and
// changes are refused (one report).
#include <cstdint>

struct TextureRecord;

inline constexpr int32_t kItemKinds = 512;
inline constexpr int32_t kItemNoCount = 255;  // amount / count byte of an item without a count
inline constexpr int32_t kItemCountMax = 99;

// Attribute bits of the item table and of the entries' flags.
inline constexpr uint16_t kItemCounted = 0x8000;
inline constexpr uint16_t kItemUsed = 0x4000;  // entry flags only: item_mark_used
inline constexpr uint16_t kItemShared = 0x2000;
inline constexpr uint16_t kItemReadable = 0x0200;
inline constexpr uint16_t kItemHolders = 0x000f;  // bit c: character c holds it

// One row of the item table (program data, fixed layout).
struct ItemAttribute {
  uint16_t attributes;
  uint16_t picture_file;
  uint16_t name_text;  // group 0 of the secondary message bank
  uint16_t info;       // read by the menus
  uint32_t use_sound;  // sound request when a trigger uses the item up
  uint16_t equip_id;
  uint16_t zero;
};
static_assert(sizeof(ItemAttribute) == 16);
// The kind's row; a zero row for a kind outside 0-511.
const ItemAttribute& item_attribute(int32_t kind);

// One inventory entry; the 512 of them are one 4096-byte block stored whole in the save data.
struct ItemEntry {
  uint16_t kind;  // 0: free
  uint16_t flags;
  uint8_t count[4];
};
static_assert(sizeof(ItemEntry) == 8);
inline constexpr uint32_t kItemEntriesBytes = kItemKinds * sizeof(ItemEntry);

struct ItemInventory {
  TextureRecord* picture_set;    // the loaded item picture, or null
  TextureRecord* frame_texture;  // the item window's frame (texture 14 of area 0)
  ItemEntry entries[kItemKinds];
  uint16_t get_step;       // item-get screen step 0-12
  uint16_t picture_ready;  // 1 when the loaded picture may be drawn
  int32_t get_result;
  uint32_t loader_state;  // 0-7; bit 0x80: close the file being read
};
extern ItemInventory g_ItemInventory;

// The player-side services the inventory calls. The player code sits above this folder and
// installs them; a missing hook does nothing (and a point balance of 0).
struct ItemPlayerHooks {
  void (*equip_refresh)() = nullptr;                // the player's cached equipment count
  void (*charge_rank_set)(int32_t rank) = nullptr;  // the player's weapons' charge rank
  uint32_t (*point_balance_take)() = nullptr;       // character 2's point balance, then 0
};
void item_player_hooks_install(const ItemPlayerHooks& hooks);
// The in-area mode request of the game record (1 when accepted).
using ItemModeRequest = int32_t (*)(int32_t mode);
void item_mode_request_install(ItemModeRequest request);

// Queries. The character first where one is taken.
// The character's count; negative (minus the count) when neither the character's bit nor the
// shared bit is held; 0 when the entry is free.
int32_t item_count(int32_t character, int32_t kind);
// The raw count byte of the item kind for the character (count 0 for shared-count kinds).
int32_t item_get(int32_t kind, int32_t character);
// The kind's attributes ORed with its entry's flags (0x4000 shows after item_mark_used).
int32_t item_flags(int32_t kind);
int32_t item_name_text_id(int32_t kind);
int32_t item_info_word(int32_t kind);
uint32_t item_sound_id(int32_t kind);
int32_t item_equip_id(int32_t kind);

// Changes.
// Sets the count byte (count 0 for shared-count kinds); the flags are not changed.
void item_count_set(int32_t kind, int32_t character, int32_t value);
// Counted kinds: -1 when the count is already 99 or 255, else 2 for an amount above 1 and 1
// otherwise; other kinds: 0 (also when refused).
int32_t item_add(int32_t character, int32_t kind, int32_t amount);
// Adds a signed delta to the character's count (kept within 0-99); the delta's low byte when
// applied, 0 when refused.
int32_t item_count_add(int32_t kind, int32_t character, int32_t delta);
void item_remove(int32_t character, int32_t kind);
// 1 = marked, -1 = the character does not hold it, 0 = the entry is free.
int32_t item_mark_used(int32_t character, int32_t kind);

// 0-5, 16: empties the inventory and gives the start kind's items (1 keeps a loaded game's
// inventory); 0xff resets only the picture state.
void item_inventory_reset(int32_t start_kind);
// Adds the starting items of start kind n (and the common ones its list gets), keeping the rest.
void item_start_list(int32_t list);
// The 4096-byte entry block as the save data stores it.
void item_entries_store(uint8_t* block);
void item_entries_restore(const uint8_t* block);

// The item-get screen: begin puts it at step 0 and closes the message window; the screen runs
// one step per call, 0 while running, at its end 1 = taken, -1 = not taken (count full).
void item_get_screen_begin();
int32_t item_get_screen(int32_t character, int32_t kind, int32_t amount);

// The picture loader: 1 while loading, 0 when idle or done. by_file 0 takes the kind's picture
// file, else the source is the file number. The buffer is console memory of
// kItemPictureBufferBytes.
inline constexpr uint32_t kItemPictureUnpackOffset = 0x3000;
inline constexpr uint32_t kItemPictureBufferBytes = 0x10000;
int32_t item_picture_load_step(int32_t source, uint32_t buffer, int32_t start, int32_t by_file);
// 1 when a sprite was queued, 0 when no picture is ready or no packet memory was left.
int32_t item_picture_draw(int32_t x, int32_t y, uint32_t depth, uint32_t colour);
void item_picture_release();
// Picture not ready, loader idle (state 7) until started again.
void item_picture_hide();
