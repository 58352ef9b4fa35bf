#pragma once
// The upgrade screen of a save point (in-area mode 6): the collected stock is poured into the
// experience of the current character's three weapons and two abilities, each with levels 0-2;
// on leaving, the changed weapon or abilities are applied to the player.
#include <cstdint>

inline constexpr int32_t kUpgradeKinds = 5, kUpgradeLevels = 3, kUpgradeCharacters = 2;
inline constexpr uint8_t kUpgradeNoMessage = 0xff;
inline constexpr uint16_t kUpgradeNoPicture = 0xffff;

struct UpgradeScreen {
  const struct TextureRecord* texture = nullptr;
  uint32_t work_buffer = 0;  // console address: the reserved part of the frame-packet area
  uint16_t wanted_picture = kUpgradeNoPicture, loaded_picture = kUpgradeNoPicture;
  uint8_t levels[kUpgradeKinds] = {};
  uint8_t shown_message = kUpgradeNoMessage;
  uint8_t countdown = 0;
  uint8_t state = 0;
  uint8_t menu_state = 0;  // 0 choosing, 1 level-up running, 2 waiting for a message to close
  uint8_t character = 0;
  int8_t selected = 0;
  uint8_t input_delay = 0;
  uint8_t flash_alpha = 0;
  uint8_t level_up_step = 0;
  uint8_t picture_alpha = 0;
  uint8_t weapon_changed = 0, ability3_changed = 0, ability4_changed = 0;
  uint8_t frame_flags = 0;  // this frame: 1 stock poured, 2 the max-level message opened
  uint8_t blink = 0, pulse_stock = 0, pulse_kind = 0, pour_sound = 0;
  uint32_t saved_flags = 0;
};
extern UpgradeScreen g_UpgradeScreen;

inline constexpr uint8_t kUpgradePoured = 0x1, kUpgradeMaxMessage = 0x2;

// What the screen reaches above the menus: the game record, the inventory and the player's
// records, the item pictures, the loader, and the weapon and character changes. A member left
// null does nothing; a query left null answers 0 (a null record: the kind is not held).
struct UpgradeLink {
  int32_t (*character)() = nullptr;   // the game record's current character
  int32_t (*difficulty)() = nullptr;  // 0-3
  int32_t (*item_count)(int32_t character, int32_t kind) = nullptr;
  int32_t (*equip_id)(int32_t kind) = nullptr;
  // The saved records: a WeaponInfo of the character's equipment id and the CharacterRecord.
  uint8_t* (*weapon_info)(int32_t character, int32_t equip_id) = nullptr;
  uint8_t* (*character_record)(int32_t character) = nullptr;
  int32_t (*current_weapon)() = nullptr;  // the player's weapon
  int32_t (*stock)() = nullptr;
  void (*stock_set)(int32_t stock) = nullptr;
  int32_t (*stock_before)() = nullptr;  // the player's word in front of the stock
  void (*sound)(uint32_t id) = nullptr;
  void (*music_other)(uint32_t command, int32_t volume, int32_t file) = nullptr;
  void (*sound_pause)(int32_t on) = nullptr;
  // Window messages of group 1 of the main bank, an item name spliced in when text_id != 0.
  void (*message_open)(int32_t message, uint32_t flags, int32_t text_id) = nullptr;
  void (*message_close)() = nullptr;
  int32_t (*message_active)() = nullptr;
  void (*picture_release)() = nullptr;
  // One step of the item picture loader on a picture by its file name; start begins a load.
  int32_t (*picture_load_step)(const char* file, uint32_t buffer, int32_t start) = nullptr;
  void (*picture_stop)() = nullptr;
  void (*picture_draw)(int32_t x, int32_t y, uint32_t depth, uint32_t colour) = nullptr;
  int32_t (*loader_idle)() = nullptr;  // loader and prefetch both idle
  void (*loader_request)(int32_t file) = nullptr;
  void (*loader_cancel)() = nullptr;
  void (*prefetch_stop)() = nullptr;   // drop the prefetch area and stop prefetching
  void (*prefetch_start)() = nullptr;  // rebuild and re-enable the prefetch area
  void (*weapon_store)() = nullptr;
  void (*weapon_apply)(int32_t equip_id) = nullptr;  // select and request at level value 0x10
  void (*character_switch)(int32_t level) = nullptr;
  void (*weapon_equip)(int32_t level) = nullptr;
  void (*shake_stop)() = nullptr;
  // Black fades of the screen fade.
  void (*fade_in)(uint32_t frames) = nullptr;
  void (*fade_out)(uint32_t frames) = nullptr;
  void (*end_mode)() = nullptr;
  void (*menu_delay)(int32_t frames) = nullptr;  // the game record's menu re-open delay
};
void upgrade_link_install(const UpgradeLink& link);
const UpgradeLink& upgrade_link();

void upgrade_screen_init(UpgradeScreen* s);
// One frame: 0 in state 0, 1 afterwards; the last state ends the in-area mode.
int32_t upgrade_screen(UpgradeScreen* s);

// The kinds' data and the saved values behind them.
int32_t upgrade_item_kind(int32_t character, int32_t kind);
// The level 0-2 of a held kind, or -1 when it is not held (or its saved level is out of range).
int32_t upgrade_level(int32_t character, int32_t kind);
// The kind's experience word in its saved record; null when not held.
uint8_t* upgrade_experience(int32_t character, int32_t kind);
int32_t upgrade_threshold(int32_t character, int32_t difficulty, int32_t kind, int32_t level);
uint16_t upgrade_picture(int32_t character, int32_t kind, int32_t level);
const char* upgrade_picture_name(uint16_t picture);
int32_t upgrade_description(int32_t character, int32_t kind, int32_t level);

// The frame's parts (upgrade_input.cpp, upgrade_draw.cpp).
inline constexpr int32_t kUpgradeGaugeFull = 152;
void upgrade_layout_update(UpgradeScreen* s);
void upgrade_input(UpgradeScreen* s);
void upgrade_message(UpgradeScreen* s);
void upgrade_draw(UpgradeScreen* s);
// Cancel: close the window, freeze the world and fade out; state 5.
void upgrade_close(UpgradeScreen* s);
// The level-up flash: file 950 on the other music channel, the picture out and back in.
void upgrade_level_up_step(UpgradeScreen* s);
