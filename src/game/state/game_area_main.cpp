// State 2: the in-area frame, every world subsystem in its fixed order.

#include "class/c_system_hooks.h"
#include "emu/dma/dma_channel.h"
#include "game/area_control/area_control.h"
#include "game/effect/effect_services.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/flow_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/object/collision_probe.h"
#include "game/object/object_frame.h"
#include "game/object/object_manager.h"
#include "game/player/player_flow.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/special/special_area.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_frame.h"
#include "game/state/countdown.h"
#include "game/state/game_state.h"
#include "game/state/state_camera.h"

namespace {

constexpr uint32_t kFlagChallenge = 5;
constexpr int32_t kModeGameOver = 1;
constexpr uint8_t kFilterPass3 = 0x1c;

void count_play_time(GameRecord& r) {
  if (!(state_word_a() & kSATimersStopped) && r.play_time < kPlayTimeMax) ++r.play_time;
}

void run_countdown(GameRecord& r) {
  const uint32_t a = state_word_a();
  // Reaching 0 fails this test on the next frame, so the kill and the game-over request happen
  // once; from 1, one tick gives 0 and triggers both.
  if ((a & kSACountdownActive) && r.countdown > 0 && !(a & kSACountdownHeld)) {
    // A pause or an event stops the tick but not the print below, so the time stays on screen.
    if (!(state_word_b() & kPausePlayerUpdate) && !(a & kSAEventRuns)) --r.countdown;
    if (r.countdown <= 0) {
      pl_kill(&game_player());
      game_request_mode(kModeGameOver);
    }
    if (state_word_0() & kS0GameRunning) countdown_print(countdown_shown(r.countdown));
  }
}

void run_challenge_timer(GameRecord& r) {
  if (!game_flag_test(kFlagChallenge)) return;
  const uint32_t a = state_word_a();
  // Challenge mode obeys only the stopped-timers bit; outside it, either of two bits of state word
  // A or a paused player holds the timer.
  const bool held = (a & kSAChallengeMode)
                        ? (a & kSATimersStopped) != 0
                        : ((a & 0x8000800) || (state_word_b() & kPausePlayerUpdate));
  if (!held) ++r.challenge_timer;
}

void lift_one_frame_pause() {
  if (!(state_word_a() & kSAOneFramePause)) return;
  state_word_a() &= ~kSAOneFramePause;
  pause_source_clear(kPauseE, kPauseOneFrame);
}

}  // namespace

void game_area_frame_end() {
  GameRecord& r = game_record();
  if (!sys_skip_draw()) {
    const uint32_t n =
        r.stage_model_count < kStageSlotCount ? r.stage_model_count : kStageSlotCount;
    for (uint32_t i = 0; i < n; ++i) {
      // The low bit of the buffer index picks one of two tag chains, so building one leaves the
      // other buffer's chain alone.
      auto* tags = reinterpret_cast<DmaTag*>(r.stage_slots[i].tags[g_System.buffer_index & 1]);
      sys_dma_chain_init(tags, kStageSlotTags);
      scr_slot_draw(int32_t(i));
    }
  }
  lift_one_frame_pause();
}

void game_area_main() {
  GameRecord& r = game_record();
  GameObject* player = &game_player();
  const bool draw = !sys_skip_draw();
  // 1.
  if (r.flag_word & kFlagEndOfGame) {
    r.state = kGameStateEnd;
    r.step = 0;
    r.sub_step = 0;
    return;
  }
  // 2-6.
  r.callbacks.count = 0;
  count_play_time(r);
  run_countdown(r);
  run_challenge_timer(r);
  // Off by default each frame; a system that sets the bit before the test below drops filter pass
  // 3 for this frame alone.
  state_word_a() &= ~kSAFilterPassOff;
  // 7-11.
  area_frame(&g_AreaState);
  event_player_frame();
  pl_weapon_change_apply(player);
  game_menu_buttons();
  // A nonzero answer ends the frame here, before objects, effects and the frame end run.
  if (game_area_modes() != 0) return;
  // 12-14.
  res_wait_start();
  obj_snapshot();
  state_camera_frame();
  if (state_word_a() & kSAFilterPassOff)
    screfc_pass3_off();
  else
    screfc_pass3_set(kFilterPass3);
  // The list was emptied at the top of this frame, so only what was added since then runs.
  callback_list_run(&r.callbacks);
  // 15-18.
  special_stage_control();
  target_table_rebuild();
  // Clearing has to come before the player and object updates and the test after them, or volumes
  // registered this frame would be missed.
  hit_volume_list_clear();
  light_frame();
  if (!(state_word_b() & kPauseStageObjects)) collision_groups_update();
  effect_frame_setup();
  hud_frame_reset();
  enemy_set_respawn_step();
  pl_step(player);
  obj_update_all();
  hit_volume_test_all();
  hit_reactions_run();
  // 19-22.
  effect_frame_swap();
  effect_update_all(0);
  if (draw) {
    effect_draw_all();
    effect_overlay_draw();
  }
  collision_radius_changes_update(collision_world_get());
  hud_update(0);
  if (draw) hud_draw(0);
  texanim_flipbooks_step();
  texanim_uv_scrolls_step();
  screfc_draw();
  scrfx_draw();
  // Marked objects go only after effects, HUD and screen passes have run, so those can still read
  // them.
  obj_remove_marked_all();
  // 23.
  game_area_frame_end();
}

// Rounds up to whole seconds of 60 ticks: 1 gives t = 60 and shows 0:01, while 0 gives 59 and
// shows 0:00. Style 2 marks the last minute: 3541 gives 3600, still style 2, but 3542 gives 3601
// and style 0.
CountdownShown countdown_shown(int32_t countdown) {
  int32_t t = countdown + 59;
  if (t < 0) t = 0;
  return CountdownShown{(t / 3600) % 60, (t / 60) % 60, t <= 3600 ? 2 : 0};
}

// The formatter turns the directives' digits into the font's glyphs; digits already written out
// as ASCII would name no glyph and print nothing.
void countdown_print(const CountdownShown& shown) {
  moji_print("%2d\x81\x46%02d", 216, 26, shown.style, 128, 16, 20, shown.minutes, shown.seconds);
}
