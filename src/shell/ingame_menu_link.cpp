/*
 * Fills four tables of callables for the in-game menu, the map view, the menu drawing and the item
 * box, and hands each to its install function. Through them the menu code reaches the player,
 * inventory, triggers, resources, camera and fades without calling those modules itself. The
 * lambdas capture nothing and look up the player, record or resource when they are called, so an
 * entry follows the current player instead of the one present at installation.
 */
#include "shell/ingame_menu_link.h"

#include <cstring>

#include "game/camera/camera.h"
#include "game/effect2/effect2_services.h"
#include "game/flow/fade.h"
#include "game/flow/item_inventory.h"
#include "game/flow/state_words.h"
#include "game/flow/trigger_records.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/ingame_menu_draw.h"
#include "game/menu/item_box.h"
#include "game/menu/map_view.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/player_flow.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/trigger/triggers.h"

namespace {

constexpr uint8_t kCompanionClass = 1, kSb06Kind = 6;

GameObject* player() { return &game_player(); }
CharacterBlock* block() { return pl_block_of(player()); }

// Gives null for a kind outside 0 to kItemKinds - 1, so -1 and kItemKinds both miss the table;
// callers have to test the result before they read it.
const ItemEntry* entry_of(int32_t kind) {
  return kind >= 0 && kind < kItemKinds ? &g_ItemInventory.entries[kind] : nullptr;
}

// The mode byte as the player's mode query answers it.
uint8_t mode_byte() { return pl_mode_byte(player()); }

}  // namespace

void AppInstallIngameMenuWorld() {
  IngameMenuWorld w;
  // Functions whose signature already fits go in directly; the lambdas adapt the others by
  // supplying the player, fixing an argument or converting the result.
  w.item_flags = item_flags;
  w.item_get = item_get;
  w.entry_kind = [](int32_t kind) -> uint16_t {
    const ItemEntry* e = entry_of(kind);
    return e ? e->kind : 0;
  };
  w.entry_count_word = [](int32_t kind) -> uint32_t {
    const ItemEntry* e = entry_of(kind);
    uint32_t v = 0;
    // Copies the first four bytes of count as one word without an aligned or typed read. The value
    // follows the machine's byte order: bytes 01 00 02 00 give 0x00020001 on a little-endian one.
    if (e) std::memcpy(&v, e->count, sizeof v);
    return v;
  };
  w.item_count_add = item_count_add;
  w.item_mark_used = item_mark_used;
  w.item_name_text_id = item_name_text_id;
  w.item_equip_id = item_equip_id;
  w.item_picture_release = item_picture_release;
  w.item_picture_hide = item_picture_hide;
  w.player_type = [] { return int32_t(game_player().kind); };
  w.current_weapon = [] { return int32_t(block()->weapon_kind); };
  w.mode_byte = mode_byte;
  // The write goes straight to the block's field while the read asks pl_mode_byte, so a change to
  // where that query finds its byte has to be matched here.
  w.mode_byte_set = [](uint8_t value) { block()->mode = value; };
  w.equip_item_id = [] { return pl_equip_item_id(player()); };
  w.character_record = [](int32_t character) -> const uint8_t* {
    return reinterpret_cast<const uint8_t*>(pl_char_record(character));
  };
  w.weapon_info = [](int32_t character, int32_t kind) -> const uint8_t* {
    return reinterpret_cast<const uint8_t*>(pl_weapon_info(character, kind));
  };
  w.hp = [] { return game_player().hp; };
  w.hp_max = [] { return game_player().hp_max; };
  w.gauge_max = [] { return int32_t(block()->gauge_max); };
  w.weapon_gauge_need = [] { return pl_weapon_gauge_need(player()); };
  // Stores under whatever weapon the block names at the moment of the call, so the order relative
  // to a change of weapon_kind matters.
  w.weapon_store = [] { pl_weapon_store(player(), block()->weapon_kind); };
  w.weapon_change_request = [](int32_t weapon, int32_t level) {
    pl_weapon_change_request(player(), weapon, level);
  };
  w.equip_select = [](int32_t item) { pl_equip_select(player(), item); };
  w.add_hp = [](int32_t n) { pl_add_hp(player(), n, false); };
  w.add_weapon_gauge = [](int32_t n) { pl_add_weapon_gauge(player(), n); };
  w.refill = [] { pl_refill(player()); };
  w.max_hp_add = [](int32_t n) { pl_max_hp_add(player(), n); };
  w.gauge_max_add = [](int32_t n) { pl_gauge_max_add(player(), n); };
  w.max_hp_full = [] { return pl_max_hp_full(player()); };
  w.gauge_max_full = [] { return pl_gauge_max_full(player()); };
  w.add_points = [](int32_t n) { pl_add_points(player(), n); };
  w.sb06_present = [] { return obj_find(kCompanionClass, kSb06Kind, 0) != nullptr; };
  w.end_mode = game_end_mode;
  w.reopen_delay_set = [](uint8_t frames) { game_record().menu_lockout = frames; };
  w.fade_in = [](uint32_t frames) { fade_in(frames, 0, 0, 0, -1); };
  w.fade_out = [](uint32_t frames) { fade_out(frames, 0, 0, 0, -1); };
  w.trigger_for_item = [](int32_t item) {
    return trigger_find_by_flag2(&g_MapTriggers, player(), uint32_t(item));
  };
  w.trigger_record_flag = trigger_record_flag;
  w.request_area5 = res_request_area5;
  w.request_replace = res_request_replace;
  // Read at each call, because an address copied at installation would go stale if base5 changed.
  w.area5_base = [] { return g_Resource.base5; };
  ingame_menu_world_install(w);

  MapViewWorld map;
  map.cam_set_mode = cam_set_mode;
  map.player_position = [] { return game_player().position; };
  map.player_yaw = [] { return int32_t(game_player().angles.y); };
  map.player_type = [] { return int32_t(game_player().kind); };
  map_view_world_install(map);

  MenuDrawWorld draw;
  draw.item_picture_load_step = item_picture_load_step;
  draw.item_picture_draw = item_picture_draw;
  draw.item_info_word = item_info_word;
  menu_draw_world_install(draw);

  ItemBoxWorld box;
  box.item_add = item_add;
  box.item_remove = item_remove;
  box.cam_set_mode = cam_set_mode;
  item_box_world_install(box);
}
