#pragma once
// What the special area's screens and controller reach above the menus: sounds and music, the
// message window, the enemy list and the enemy set's group spawn, the player's values and
// character, the white fade and em1d's arena colour fade, colour level and water effect. The program's start-up installs it;
// a member left null does nothing and a query left null answers 0. The black fades and the
// player's weapon and equipment go through the warp record's link (game/menu/warp_link.h).
#include <cstdint>

struct SpecialLink {
  void (*sound)(uint32_t id) = nullptr;
  void (*sound_stop)(uint32_t id, int32_t tag) = nullptr;
  void (*music)(uint32_t command, int32_t volume, int32_t file) = nullptr;
  // A message of group 0 of the main bank in a question window.
  void (*message_open)(int32_t message) = nullptr;
  int32_t (*message_active)() = nullptr;
  int32_t (*message_choice)() = nullptr;  // of the last closed window: 1 the first answer
  // The live enemies of the enemy list: their number, and the kinds of the first `max` in list
  // order.
  uint32_t (*enemy_kinds)(uint8_t* kinds, uint32_t max) = nullptr;
  // Enemies of the placement group named by the area's enemy set: all when count < 0; the
  // number made.
  int32_t (*spawn_group)(int32_t count) = nullptr;
  int32_t (*player_hp)() = nullptr;
  int32_t (*player_gauge)() = nullptr;
  // The stage start's values: full hit points, empty gauge and stock, hit-point band 3; in extra
  // mode 2 (extra non-zero) hit points and gauge and their maxima 0x820.
  void (*player_stage_values)(int32_t extra) = nullptr;
  void (*character_switch)(int32_t character) = nullptr;
  void (*weapon_equip)(int32_t level) = nullptr;
  void (*fade_out_white)(uint32_t frames) = nullptr;
  // The area's colour-correction fade toward its module index + 1 over the frames.
  void (*colour_fade)(uint8_t index, int32_t frames) = nullptr;
  // em1d's screen effects: the colour-correction level, and the area's water screen effect
  // levels (the first WATER module; none is made).
  void (*colour_level)(float level) = nullptr;
  void (*water_level)(uint8_t a, uint8_t b) = nullptr;
};

void special_link_install(const SpecialLink& link);
const SpecialLink& special_link();
