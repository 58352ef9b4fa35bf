/*
 * Fills one table of callbacks for the special area and one for the upgrade screen, then hands
 * each to its install function. An entry is the game service itself where the signature fits, or a
 * lambda that fixes the arguments the caller does not choose. The lambdas capture nothing: they
 * look up the player, its character block and the game record on each call, so they follow
 * whatever is current then.
 */
#include "shell/special_links.h"

#include "class/c_system.h"
#include "game/area/ascr_111.h"
#include "game/area/ascr_helpers.h"
#include "game/enemy/core/enemy_set.h"
#include "game/flow/fade.h"
#include "game/flow/item_inventory.h"
#include "game/loader/loader.h"
#include "game/menu/menu_services.h"
#include "game/menu/upgrade_screen.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/special/special_link.h"

namespace {

constexpr uint8_t kEnemyClass = 2;
// 2080, which fits the int16_t that the gauge values are cast to.
constexpr int32_t kExtraValues = 0x820;
constexpr uint8_t kStageHpBand = 3;
constexpr int kUpgradeFileArea = 5;

CharacterObject& player() { return game_player(); }
// Can be null, so each reader here tests it first and then gives 0 or skips its write.
CharacterBlock* block() { return pl_block_of(&player()); }

SpecialLink special_services() {
  SpecialLink l;
  l.sound = [](uint32_t id) { se_request(id, 0, nullptr, 0, 0, 0, 0); };
  l.sound_stop = [](uint32_t id, int32_t tag) { se_stop(id, tag); };
  l.music = bgm_request;
  l.message_open = [](int32_t message) { moji_msg_open(message, 0x10000000, 0, 0); };
  l.message_active = moji_msg_active;
  l.message_choice = moji_msg_choice;
  // Writes at most max kinds but returns the full count: with five enemies and max 3 it fills
  // three bytes and returns 5, so the result is not the number of bytes written. A null kinds only
  // counts.
  l.enemy_kinds = [](uint8_t* kinds, uint32_t max) {
    uint32_t n = 0;
    for (GameObject* e = obj_first(kEnemyClass); e != nullptr; e = obj_next()) {
      if (kinds != nullptr && n < max) kinds[n] = e->kind;
      ++n;
    }
    return n;
  };
  l.spawn_group = enemy_set_spawn_group;
  l.player_hp = [] { return player().hp; };
  l.player_gauge = [] {
    const CharacterBlock* b = block();
    return b ? int32_t(b->gauge) : 0;
  };
  // A nonzero extra overwrites hp_max and gauge_max too, without keeping the old maxima, and
  // returns before stock and hp_band are touched. With extra 0, hit points refill to their present
  // maximum while gauge and stock start empty.
  l.player_stage_values = [](int32_t extra) {
    CharacterObject& p = player();
    CharacterBlock* b = block();
    if (extra != 0) {
      p.hp_max = p.hp = kExtraValues;
      if (b) b->gauge_max = b->gauge = int16_t(kExtraValues);
      return;
    }
    p.hp = p.hp_max;
    if (b) {
      b->gauge = 0;
      b->stock = 0;
    }
    game_record().hp_band = kStageHpBand;
  };
  l.character_switch = [](int32_t character) { pl_character_switch(&player(), character, 0); };
  l.weapon_equip = [](int32_t level) { pl_weapon_equip(&player(), level); };
  l.fade_out_white = [](uint32_t n) { fade_out(n, 255, 255, 255, -1); };
  l.colour_fade = ascr_color_correction_fade;
  l.colour_level = ascr_color_correction_level_set;
  l.water_level = ascr_water_screfc_set;
  return l;
}

UpgradeLink upgrade_services() {
  UpgradeLink l;
  l.character = [] { return int32_t(player().kind); };
  l.difficulty = [] { return int32_t(game_record().difficulty); };
  l.item_count = item_count;
  l.equip_id = item_equip_id;
  l.weapon_info = [](int32_t character, int32_t id) {
    return reinterpret_cast<uint8_t*>(pl_weapon_info(character, id));
  };
  l.character_record = [](int32_t character) {
    return reinterpret_cast<uint8_t*>(pl_char_record(character));
  };
  l.current_weapon = [] {
    const CharacterBlock* b = block();
    return b ? int32_t(b->weapon_kind) : 0;
  };
  l.stock = [] {
    const CharacterBlock* b = block();
    return b ? int32_t(b->point_balance) : 0;
  };
  // Stock on this screen is point_balance, not the block's stock field. The balance is unsigned,
  // so -1 is stored as 0 instead of wrapping to 4294967295.
  l.stock_set = [](int32_t stock) {
    if (CharacterBlock* b = block()) b->point_balance = uint32_t(stock < 0 ? 0 : stock);
  };
  l.stock_before = [] {
    const CharacterBlock* b = block();
    return b ? int32_t(b->points_earned) : 0;
  };
  l.sound = [](uint32_t id) { se_request(id, 0, nullptr, 0, 0, 0, 0); };
  l.music_other = bgm_request_other;
  // The sense is turned round: a nonzero on passes 0, and 0 passes 1.
  l.sound_pause = [](int32_t on) { se_pause_control(on ? 0 : 1); };
  l.message_open = [](int32_t message, uint32_t flags, int32_t text_id) {
    moji_msg_open_bank1(message, flags, 0, text_id);
  };
  l.message_close = [] { moji_msg_close(0); };
  l.message_active = moji_msg_active;
  l.picture_release = item_picture_release;
  l.picture_stop = item_picture_hide;
  l.picture_draw = [](int32_t x, int32_t y, uint32_t depth, uint32_t colour) {
    item_picture_draw(x, y, depth, colour);
  };
  // Gives 1 only when neither a load nor a prefetch is running.
  l.loader_idle = [] { return loader_busy() == 0 && !loader_prefetch_busy() ? 1 : 0; };
  l.loader_request = [](int32_t file) {
    loader_request(file, res_register_callback(kUpgradeFileArea),
                   res_alloc_callback(kUpgradeFileArea));
  };
  l.prefetch_stop = [] {
    loader_prefetch_area_drop(g_SysBlocks.prefetch_area);
    loader_prefetch_disable();
  };
  // Undoes prefetch_stop on the same area, resetting it before prefetching is enabled again.
  l.prefetch_start = [] {
    loader_prefetch_area_reset(g_SysBlocks.prefetch_area);
    loader_prefetch_enable();
  };
  l.weapon_store = [] {
    const CharacterBlock* b = block();
    pl_weapon_store(&player(), b ? b->weapon_kind : 0);
  };
  l.weapon_apply = [](int32_t weapon) {
    pl_weapon_select(&player(), weapon);
    pl_weapon_change_request(&player(), weapon, 0x10);
  };
  // Keeps the character in play and passes only a new level, where the special area's entry picks
  // the character and passes 0.
  l.character_switch = [](int32_t level) { pl_character_switch(&player(), player().kind, level); };
  l.weapon_equip = [](int32_t level) { pl_weapon_equip(&player(), level); };
  l.shake_stop = screfc_shake_stop;
  l.fade_in = [](uint32_t n) { fade_in(n, 0, 0, 0, -1); };
  l.fade_out = [](uint32_t n) { fade_out(n, 0, 0, 0, -1); };
  l.end_mode = game_end_mode;
  return l;
}

}  // namespace

void AppInstallSpecialLinks() {
  special_link_install(special_services());
  upgrade_link_install(upgrade_services());
}
