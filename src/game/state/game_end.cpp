// State 4: the game ends: to the ending, to a continue, or back to the title task.
#include "class/c_asset.h"
#include "class/c_pad.h"
#include "class/c_sequence.h"
#include "class/c_task.h"
#include "class/c_vram.h"
#include "game/effect/effect_services.h"
#include "game/flow/fade.h"
#include "game/flow/flow_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_load.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/stage_frame.h"
#include "game/state/game_state.h"

namespace {

struct BonusItem {
  int16_t kind;
  int16_t count;
};
// Per character, ended by kind 0.
constexpr BonusItem kBonusItems[3][5] = {
    {{354, 2}, {356, 2}, {361, 1}, {0, 0}, {0, 0}},
    {{355, 2}, {356, 2}, {362, 1}, {0, 0}, {0, 0}},
    {{276, 10}, {355, 2}, {356, 2}, {362, 1}, {0, 0}},
};

// Step 0 of the state: empties the world, sound and video memory once, turns prefetching off and
// leaves step 1 to wait for it.
void close_the_game(GameRecord& r) {
  fade_out(0, 0, 0, 0, -1);
  moji_msg_close(0);
  screfc_reset();
  seqreg_drop_resident();
  pad_act_init(0);
  item_inventory_reset(0xff);
  state_word_a() &= ~kSAEventRuns;
  anim_texture_reset();
  // All eight object pools go, where an area load destroys pool 0 alone.
  for (uint32_t pool = 0; pool <= 7; ++pool) obj_destroy_pool(pool);
  for (uint8_t costume : {1, 0, 2, 3}) asset_remove_costume(costume);
  stream_stop_all();
  snd_control(3);
  snd_control(5);
  vram_area_release(1);
  vram_area_reset(1);
  vram_area_reset(6);
  screfc_filter_reset();
  state_word_0() &= ~kS0SubScreenUp;
  bg_off();
  loader_prefetch_disable();
  r.step = 1;
}

void continue_the_game(GameRecord& r) {
  // Applied first, since the tests below read the record and state words that a loaded game may
  // have changed.
  save_load_apply(&g_SaveLoad);
  state_word_0() |= kS0ContinueLoaded;
  if (state_word_0() & kS0ExtraMode) {
    g_Settings.start_kind = 4;
  } else {
    g_Settings.start_kind = 1;
    if (r.flag_word & kFlagContinueBonus) {
      // Play mode 1 gets no items but still loses the bonus flag and goes to the lowest
      // difficulty.
      if (r.play_mode != 1) {
        // Kind 0 ends a row, so each row needs one; character 0 gets items 354, 356 and 361 in
        // counts of 2, 2 and 1.
        for (int32_t c = 0; c < 3; ++c)
          for (const BonusItem* b = kBonusItems[c]; b->kind != 0; ++b)
            item_add(c, b->kind, b->count);
      }
      r.flag_word &= ~kFlagContinueBonus;
      state_word_0() |= kS0LowestDifficulty;
    }
  }
  r.state = kGameStateInit;
  r.step = 0;
  r.sub_step = 0;
}

}  // namespace

void game_end() {
  GameRecord& r = game_record();
  if (r.step == 0) {
    close_the_game(r);
    return;
  }
  // Polled on each call; the cache is reset and prefetching turned on only when no prefetch is
  // busy.
  if (loader_prefetch_busy()) return;
  loader_cache_reset();
  loader_prefetch_enable();
  // A requested ending wins over a continue.
  if (r.ending_requested) {
    r.state = kGameStateEnding;
    r.step = 0;
    r.sub_step = 0;
    return;
  }
  // A continue needs both the request and a loaded save; with just one of them the game goes to
  // the title.
  if ((r.flag_word & kFlagContinue) && (state_word_0() & kS0SaveLoaded)) {
    continue_the_game(r);
    return;
  }
  state_word_0() &= ~kS0GameRunning;
  task_exec(game_title_entry());
}
