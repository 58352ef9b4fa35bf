// Modes 13 and 14: the character switch and the companion sequence. Both stop the player and
// the enemies under a fixed view while the companion's effect plays; the switch then rebuilds
// the player as the other character and reloads the area where that character was.
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/area_control/area_control.h"
#include "game/area_control/area_mode_view.h"
#include "game/camera/trigger_view.h"
#include "game/effect/effect_services.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/sb06.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/state/area_modes.h"

namespace {

// The filter module is looked up by this kind on each use, so filter_module_enable does nothing
// while no such module exists.
constexpr int32_t kFilterModuleKind = 10;
// The second mask is the exact complement of the first, so companion_end's AND clears just the
// bits that the OR set and leaves the other categories alone. Change both together.
constexpr uint32_t kHiddenEffects = 0xfaf6e00, kHiddenEffectsKept = 0xf05091ff;
constexpr uint32_t kSACompanionModes = 0x2000000 | kSAModes1314;
// Pad input, player control and the world's updates stop; effects, companions, the text system
// and class-7 stage objects run on.
constexpr uint32_t kSwitchPauseClear = 0x2000000 | 0x400000, kSwitchPauseSet = 0x6db00000;
// The clear and set masks share no bit, so neither call undoes part of the other.
constexpr uint32_t kCompanionPauseClear = 0x8000000 | 0x2000000 | 0x400000 | 0x200000;
constexpr uint32_t kCompanionPauseSet = 0x65900000;
constexpr uint32_t kControlPause = 0x800 | 0x400 | 0x10;
// Its complement is 0x6ff00c10: the companion's clear and set masks together (0x6ff00000) plus
// kControlPause (0xc10). A pause bit added to those masks must also be dropped here, or
// companion_end would leave it set.
constexpr uint32_t kCompanionPauseKept = 0x900ff3ef;
// One bit of kCompanionPauseSet, released as soon as the effect is done, ahead of the others.
constexpr uint32_t kCompanionMessagePause = 0x100000;
constexpr uint32_t kFlagSequence = 0, kFlagCompanion = 6, kFlagEffectDone = 133;
constexpr uint32_t kS0OverlayReset = kS0OverlayResetDue;
constexpr uint32_t kSoundEffect = 0x206080f;
constexpr int32_t kSwitchFadeIn = 30, kSwitchCancelFade = 32, kSwitchFadeOut = 60;
constexpr int32_t kCompanionFadeIn = 60;
constexpr uint8_t kSwitchHoldFrames = 40;
constexpr uint16_t kSwitchSoundFrame = 30, kCompanionSoundFrame = 10;
constexpr uint16_t kCompanionEndFrames = 3;
constexpr uint32_t kCompanionWindowFlags = 0x10000002;

void filter_module_enable(uint8_t on) {
  if (ScreenEffectModule* m = screfc_find_module(kFilterModuleKind, nullptr)) m->enable = on;
}

void show_area_view() {
  if (const TriggerView* view = area_mode_view()) cam_trigger_view(&g_MapTriggers, view);
}

// The message number for an area, or -1 for an area without one; the caller opens a window from 0
// up.
int32_t companion_message(uint16_t area) {
  switch (area) {
    case 0x701:
      return 6;
    case 0x711:
    case 0x916:
      return 8;
    case 0x906:
      return 14;
    case 0x912:
      return 9;
    default:
      return -1;
  }
}

// Leaves the list for step 2, which first runs on the next frame. Both mode bytes and the frame
// count must start at 0, because switch_effect reads them as "effect not done" and counts its
// sound frame from there.
int32_t switch_chosen(GameRecord& r) {
  filter_module_enable(0);
  r.mode_step = 2;
  r.mode_byte2 = r.mode_byte3 = 0;
  g_EffectManager.hidden_categories |= kHiddenEffects;
  state_word_a() |= kSACompanionModes;
  pause_source_clear(kPauseM, kSwitchPauseClear);
  pause_source_set(kPauseM, kSwitchPauseSet | kControlPause);
  game_flag_set(kFlagCompanion);
  game_flag_set(kFlagSequence);
  show_area_view();
  sb06_warp_start(0);
  fade_in(kSwitchFadeIn, 0, 0, 0, -1);
  r.mode_frames = 0;
  return 1;
}

int32_t switch_list(GameRecord& r) {
  switch (list_screen()) {
    case kListCancelled:
      // A cancel has nothing to undo: the filter, the pauses and the flags are not touched until
      // switch_chosen.
      game_end_mode();
      fade_in(kSwitchCancelFade, 0, 0, 0, -1);
      return 1;
    case kListWait:
      return 0;
    case kListChosen:
      return switch_chosen(r);
    default:
      return 1;
  }
}

void switch_effect(GameRecord& r) {
  if (++r.mode_frames == kSwitchSoundFrame) {
    se_request(kSoundEffect, 0, nullptr, 0, 0, 0, 0);
    state_word_0() |= kS0OverlayReset;
  }
  // mode_byte2 latches the done flag so that the hold is loaded once; otherwise it would return to
  // 40 on each frame and step 3 would never come. The load and the first decrement share a frame:
  // 40 becomes 39 at once, and the fade-out starts 39 frames later.
  if (r.mode_byte2 == 0 && game_flag_test(kFlagEffectDone)) {
    r.mode_byte2 = 1;
    r.mode_byte3 = kSwitchHoldFrames;
  }
  // The hold counts only once the effect is done; before that the byte is still 0.
  if (r.mode_byte2 != 0 && --r.mode_byte3 == 0) {
    r.mode_step = 3;
    fade_out(kSwitchFadeOut, 0, 0, 0, -1);
    r.mode_byte2 = r.mode_byte3 = 0;
  }
}

int32_t switch_commit(GameRecord& r) {
  GameObject* player = &game_player();
  const int32_t next = player->kind == 0 ? 1 : 0;
  // A failed switch is reported, but the area change still goes ahead.
  if (!pl_character_switch(player, next, 0x10)) DbgReportOnce("character_switch", __LINE__);
  // The destination has to be in g_AreaState before area_commit_change below. Without a record,
  // next_area keeps the value it had.
  if (const CharacterRecord* rec = pl_char_record(next)) {
    g_AreaState.next_area = rec->area;
    if (rec->area == 0x700 || rec->area == 0x907) g_AreaState.next_door = 0;
  }
  // Just this bit, the control pause and the sequence flag are released here. The kSAModes1314
  // bits, the hidden effects, the other pause bits and the companion flag are left set;
  // companion_end's masks cover them all.
  state_word_a() &= ~0x2000000u;
  pause_source_clear(kPauseM, kControlPause);
  game_flag_clear(kFlagSequence);
  area_commit_change(&g_AreaState);
  r.state = kGameStateAreaExit;
  r.step = 0;
  r.sub_step = 0;
  sb06_particle_clear();
  game_end_mode();
  return 1;
}

void companion_start(GameRecord& r) {
  filter_module_enable(0);
  g_EffectManager.hidden_categories |= kHiddenEffects;
  state_word_a() |= kSACompanionModes;
  pause_source_clear(kPauseM, kCompanionPauseClear);
  pause_source_set(kPauseM, kCompanionPauseSet);
  GameObject& player = game_player();
  // The player is put back by the record of the current kind, turned about the y axis alone;
  // without a record the player stays in place.
  if (const CharacterRecord* rec = pl_char_record(player.kind)) {
    player.position.x = rec->position[0];
    player.position.y = rec->position[1];
    player.position.z = rec->position[2];
    player.angles.y = rec->yaw;
  }
  fade_out(0, 0, 0, 0, -1);
  r.mode_step = 1;
}

// Counts down the 3 frames that step 3 stores: 2, 1, then 0 on the third call, which restores
// everything. The count must be non-zero on entry, since a 0 would step past the test.
int32_t companion_end(GameRecord& r) {
  if (--r.mode_frames != 0) return 0;
  g_EffectManager.hidden_categories &= kHiddenEffectsKept;
  state_word_a() &= ~kSAModes1314;
  pause_source_clear(kPauseM, ~kCompanionPauseKept);
  filter_module_enable(1);
  game_flag_clear(kFlagCompanion);
  game_flag_clear(kFlagSequence);
  state_word_a() &= ~0x2000000u;
  cam_trigger_view_end(&g_MapTriggers);
  sb06_particle_clear();
  game_end_mode();
  return 1;
}

}  // namespace

// Steps 2 and 3 answer 0, so the frame goes on under the pauses set by switch_chosen, while the
// list may take the whole frame.
int32_t mode_character_switch() {
  GameRecord& r = game_record();
  switch (r.mode_step) {
    case 0:
      list_screen_init();
      sys_arena_reserve(kMenuPacketReserve);
      r.mode_step = 1;
      [[fallthrough]];
    case 1:
      return switch_list(r);
    case 2:
      sb06_particle_update();
      switch_effect(r);
      return 0;
    case 3:
      sb06_particle_update();
      // The player is rebuilt only after the fade-out has run its 60 frames.
      if (fade_frames_left() != 0) return 0;
      return switch_commit(r);
    default:
      DbgReportOnce("character_switch", __LINE__);
      game_end_mode();
      return 0;
  }
}

int32_t mode_companion_sequence() {
  GameRecord& r = game_record();
  switch (r.mode_step) {
    case 0:
      companion_start(r);
      break;
    case 1:
      pause_source_set(kPauseM, kControlPause);
      fade_in(kCompanionFadeIn, 0, 0, 0, -1);
      game_flag_set(kFlagSequence);
      show_area_view();
      r.mode_frames = 0;
      r.mode_step = 2;
      break;
    case 2:
      if (fade_frames_left() == 0) {
        r.mode_step = 3;
        sb06_warp_start(1);
        if (const int32_t m = companion_message(g_AreaState.area); m >= 0)
          moji_msg_open(m, kCompanionWindowFlags, 0, 0);
      }
      break;
    case 3:
      // Counts the frames of step 3; if the effect is done before the tenth, the sound is not
      // requested.
      if (++r.mode_frames == kCompanionSoundFrame) se_request(kSoundEffect, 0, nullptr, 0, 0, 0, 0);
      if (game_flag_test(kFlagEffectDone)) {
        r.mode_step = 4;
        r.mode_frames = kCompanionEndFrames;
        moji_msg_close(0);
        pause_source_clear(kPauseM, kCompanionMessagePause);
      }
      break;
    case 4:
      // This step returns before the shared update at the end, so it makes its own, ahead of the
      // clear in companion_end.
      sb06_particle_update();
      return companion_end(r);
    default:
      DbgReportOnce("companion_sequence", __LINE__);
      game_end_mode();
      return 0;
  }
  sb06_particle_update();
  return 0;
}
