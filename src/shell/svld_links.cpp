/*
 * Builds two tables of callbacks, one for the save and load screens and one for the results, and
 * installs each as soon as it is filled. The lambdas capture nothing and read the player and the
 * game record when called, so the screens see current values.
 */
#include "shell/svld_links.h"

#include <cstring>

#include "class/c_system.h"
#include "game/flow/fade.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/menu_services.h"
#include "game/menu/results.h"
#include "game/menu/svld_screen.h"
#include "game/menu/warp_record.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"

void AppInstallScreenLinks() {
  SvldLink s;
  s.fade_in = [](uint32_t n) { fade_in(n, 0, 0, 0, -1); };
  s.fade_out = [](uint32_t n) { fade_out(n, 0, 0, 0, -1); };
  s.fade_frames_left = fade_frames_left;
  // Gives 1 while either a load or a prefetch is running.
  s.loader_busy = [] { return loader_busy() != 0 || loader_prefetch_busy() ? 1 : 0; };
  s.request_area5 = [](int32_t file) { res_request_area5(file); };
  s.prefetch_stop = [] {
    loader_prefetch_area_drop(g_SysBlocks.prefetch_area);
    loader_prefetch_disable();
  };
  // The counterpart of prefetch_stop: the dropped area is reset before prefetching is enabled
  // again.
  s.prefetch_restart = [] {
    loader_prefetch_area_reset(g_SysBlocks.prefetch_area);
    loader_prefetch_enable();
  };
  s.prefetch_area = [] { return g_SysBlocks.prefetch_area; };
  s.end_mode = game_end_mode;
  s.player_from_record = [] {
    CharacterObject& p = game_player();
    pl_record_of_type(&p, p.kind);
  };
  // Each message of these screens takes the place of the one before it; the group-1 open does
  // not open over a running window, so that one is closed first.
  s.message_open = [](int32_t message, int32_t default_answer) {
    moji_msg_close(0);
    moji_msg_open_bank1(message, kSvldWindowFlags, default_answer, 0);
  };
  s.message_close = [] { moji_msg_close(0); };
  s.message_choice = moji_msg_choice_now;
  s.sound = [](uint32_t id) { se_request(id, 0, nullptr, 0, 0, 0, 0); };
  svld_link_install(s);

  ResultsLink r;
  // Reads four bytes at a byte offset into the character's record, by memcpy so the offset need
  // not be aligned. A missing record gives 0, as does a word running past the end: in a 100-byte
  // record, offset 96 is read and 97 gives 0.
  r.record_word = [](int32_t character, uint32_t byte) -> uint32_t {
    const CharacterRecord* c = pl_char_record(character);
    if (!c || byte + 4 > sizeof *c) return 0;
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(c) + byte, 4);
    return v;
  };
  r.difficulty = [] { return game_record().difficulty; };
  r.game_flag = [](int32_t n) { return game_flag_test(uint32_t(n)); };
  r.challenge = [] { return g_WarpRecord.saved_word; };
  r.special_start = [] { return game_record().play_mode; };
  // The record keeps option bytes for characters 0 to 2 only, so character 3 gives 0.
  r.costume = [](int32_t c) -> uint8_t { return c >= 0 && c < 3 ? game_record().options[c] : 0; };
  r.turn_latch = [] { return pl_block_of(&game_player())->run_turn_latch; };
  r.resource_reset = res_reset;
  r.item_picture_load_step = item_picture_load_step;
  r.item_picture_draw = item_picture_draw;
  r.item_picture_release = item_picture_release;
  results_link_install(r);
}
