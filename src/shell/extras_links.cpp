/*
 * Fills two tables of callbacks, one for the extras menu and one for warping, and hands them to
 * their install functions. The callbacks forward to the game's sound, message, flag, player, item
 * and fade functions, mostly through small lambdas that fix the arguments the menu side does not
 * supply. None captures anything: player state is looked up when a callback runs, not at
 * installation.
 */
#include "shell/extras_links.h"

#include "game/flow/fade.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/menu/extras_link.h"
#include "game/menu/menu_services.h"
#include "game/menu/warp_link.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/player_flow.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"

namespace {

CharacterObject& player() { return game_player(); }

ExtrasLink extras_services() {
  ExtrasLink l;
  l.sound = [](uint32_t id) { se_request(id, 0, nullptr, 0, 0, 0, 0); };
  l.music = bgm_request;
  l.message_open = [](int32_t message, uint32_t flags) { moji_msg_open(message, flags, 0, 0); };
  l.message_open_bank2 = [](int32_t message, uint32_t flags) {
    moji_msg_open_bank2(message, flags, 0, 0);
  };
  l.message_active = moji_msg_active;
  l.message_choice = moji_msg_choice;
  // A negative number reads as a clear flag; without the check, -1 would be converted to
  // 4294967295 and tested as a flag index.
  l.game_flag = [](int32_t n) { return n >= 0 && game_flag_test(uint32_t(n)); };
  return l;
}

WarpLink warp_services() {
  WarpLink l;
  l.character = [] { return int32_t(player().kind); };
  l.player_values = [](WarpPlayerValues* v) {
    CharacterObject& p = player();
    v->hit_points = p.hp;
    v->x = p.position.x;
    v->y = p.position.y;
    v->z = p.position.z;
    v->angle = p.angles.y;
    v->equipped_item = pl_equip_item_id(&p);
    // Without a character block, the gauge, stock, flags and weapon fields keep whatever the
    // caller had in them.
    if (const CharacterBlock* b = pl_block_of(&p)) {
      v->gauge = b->gauge;
      v->stock = b->stock;
      v->flags = b->player_flags;
      v->weapon = b->weapon_kind;
      v->weapon_byte2 = b->weapon_level;
    }
  };
  // Hit points are restored even when there is no block to take the stock. The stock is cut to
  // eight bits, so 256 would be stored as 0.
  l.player_restore = [](int32_t hit_points, uint32_t stock) {
    player().hp = hit_points;
    if (CharacterBlock* b = pl_block_of(&player())) b->stock = uint8_t(stock);
  };
  l.weapon_kind = [] {
    const CharacterBlock* b = pl_block_of(&player());
    // A missing block gives 0, which the caller cannot tell from a stored kind of 0.
    return b ? int32_t(b->weapon_kind) : 0;
  };
  l.gauge_set = [](int16_t gauge) {
    if (CharacterBlock* b = pl_block_of(&player())) b->gauge = gauge;
  };
  l.equip_select = [](int32_t item) { pl_equip_select(&player(), item); };
  l.equip_refresh = [] { pl_equip_refresh(&player()); };
  l.weapon_change_request = [](int32_t kind, int32_t level) {
    pl_weapon_change_request(&player(), kind, level);
  };
  l.item_count = item_count;
  l.item_count_set = item_count_set;
  l.item_get_screen_begin = item_get_screen_begin;
  l.item_get_screen = item_get_screen;
  l.fade_in = [](uint32_t n) { fade_in(n, 0, 0, 0, -1); };
  l.fade_out = [](uint32_t n) { fade_out(n, 0, 0, 0, -1); };
  l.fade_frames_left = fade_frames_left;
  return l;
}

}  // namespace

void AppInstallExtrasLinks() {
  extras_link_install(extras_services());
  warp_link_install(warp_services());
}
