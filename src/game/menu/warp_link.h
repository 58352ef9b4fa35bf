#pragma once
// What the warp record reaches above the menus: the game record's character, the player's
// values, the inventory, the equipment and weapon requests, the item-get screen and the screen
// fade. The program's start-up installs it; a member left null does nothing and a query left
// null answers 0.
#include <cstdint>

// The player's values a save-point warp keeps.
struct WarpPlayerValues {
  int32_t hit_points = 0;
  int16_t gauge = 0;
  uint32_t stock = 0;
  uint32_t flags = 0;  // the player's flag word: 0x80 keeps the stock out of the warp
  int32_t equipped_item = 0;
  uint8_t weapon = 0;
  uint8_t weapon_byte2 = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  int16_t angle = 0;
};

struct WarpLink {
  int32_t (*character)() = nullptr;  // the game record's current character byte
  void (*player_values)(WarpPlayerValues* out) = nullptr;
  void (*player_restore)(int32_t hit_points, uint32_t stock) = nullptr;
  int32_t (*weapon_kind)() = nullptr;
  void (*gauge_set)(int16_t gauge) = nullptr;
  void (*equip_select)(int32_t item) = nullptr;
  void (*equip_refresh)() = nullptr;
  void (*weapon_change_request)(int32_t kind, int32_t level) = nullptr;
  int32_t (*item_count)(int32_t character, int32_t kind) = nullptr;
  void (*item_count_set)(int32_t kind, int32_t character, int32_t count) = nullptr;
  void (*item_get_screen_begin)() = nullptr;
  // Non-zero once the item-get screen has finished.
  int32_t (*item_get_screen)(int32_t character, int32_t kind, int32_t count) = nullptr;
  // Black fades over the given frames, and the frames left of the running one.
  void (*fade_in)(uint32_t frames) = nullptr;
  void (*fade_out)(uint32_t frames) = nullptr;
  uint32_t (*fade_frames_left)() = nullptr;
};

void warp_link_install(const WarpLink& link);
const WarpLink& warp_link();
