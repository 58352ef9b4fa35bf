// The stage controller: the opening lines, START's quit question, the win and the loss, and the
// area change back into the special area with the visit mode of the page that follows.
#include "class/c_draw2d.h"
#include "class/c_pause.h"
#include "diag/dbg_output.h"
#include "game/menu/warp_link.h"
#include "game/menu/warp_record.h"
#include "game/record/game_modes.h"
#include "game/special/spawn_queue.h"
#include "game/special/special_area.h"
#include "game/special/special_internal.h"
#include "game/special/special_link.h"
#include "game/stage/area_state.h"
#include "game/stage/background.h"

using namespace special;

namespace {

constexpr const char* kModule = "special_control";
constexpr uint32_t kSAOpening = 0x10, kSAClearOnEnd = 0x20000000;  // of state word A
constexpr int32_t kMessageOpening = 135, kMessageLost = 132, kMessageQuit = 134;
constexpr int32_t kStringLevel = 4, kStringStageName = 110;
// At 8 a frame the cover takes ten frames between 0 and 80.
constexpr int32_t kOpeningWait = 15, kCover = 80, kCoverStep = 8;
constexpr uint32_t kFadeOpening = 8;
constexpr uint32_t kCoverDepth = 0xfffb;
constexpr int32_t kLabelY = 140, kNameY = 188, kTextColour = 4, kAlpha = 128;

enum Step : uint8_t { kStart, kOpening, kRunning, kWon, kLost, kLostAsk, kQuitAsk, kAway, kQuit };

void cover(int32_t alpha) { draw2d_fill_screen(0, 0, 0, uint32_t(alpha), kCoverDepth); }

void gauge_back(const WarpRecord& w) {
  if (warp_link().gauge_set) warp_link().gauge_set(w.gauge_on_leaving);
}

// Answers 0 when the hook is unset, which makes the start count 0 as well.
uint32_t live_enemies() {
  return special_link().enemy_kinds ? special_link().enemy_kinds(nullptr, 0) : 0;
}

// Reads the old progress bits before setting the new one, because item_skip, result and the page
// that follows all depend on whether this is a first clear.
void win_bookkeeping(WarpRecord& w) {
  const uint32_t level = uint32_t(w.level < 0 ? 0 : w.level > 2 ? 2 : w.level);
  w.item_skip = progress(w, 2) ? 1 : 0;
  if (extra_mode() && !progress(w, level)) w.result = 1;
  // Only the first clear of the last level leads to the floor screen; other wins return to the
  // level choice.
  if (level == 2 && !progress(w, 2)) {
    progress_set(w, 2);
    leave_to_target(w, kVisitFloorScreen);
  } else {
    // The level moves on only at a first clear. Level 2 gets here already cleared, so the result
    // stays at 2 or below.
    if (!progress(w, level)) {
      progress_set(w, level);
      w.level = int32_t(level) + 1;
    }
    leave_to_target(w, kVisitLevelChoice);
    // Uses the level after the step up: stage 4 with level 0 newly cleared gives 4 x 3 + 1 = 13.
    w.progress_index = uint8_t(w.stage * kSpecialLevels + w.level);
    gauge_back(w);
    g_AreaState.emset = 0;
  }
  w.stage_step = kAway;
}

void lost_answer(WarpRecord& w) {
  state_word_a() &= ~kSAClearOnEnd;
  g_AreaState.next_area = w.target_area;
  g_AreaState.next_door = 0;
  state_word_a() |= kSAAreaChange;
  // A retry leaves visit_mode at kVisitStage, so the controller stays active and the kAway step
  // stored below keeps it idle until the area changes.
  if (message_choice() == 1) {
    // Try again: the area reloads straight into the stage start.
    state_word_0() |= kFlagAreaChange;
    g_AreaState.emset = 0;
    game_request_mode(kModeLeaveArea);
    gauge_back(w);
    w.run_step = 2;
  } else {
    warp_leave(&w);
    w.visit_mode = kVisitList;
    bg_disable();
    game_request_mode(kModeLeaveArea);
    w.screen_step = w.run_step = 0;
  }
  w.stage_step = kAway;
  w.page = w.page_state = 0;
}

void opening(WarpRecord& w) {
  // kStart calls this in its own frame, so a wait of 15 is at 14 when that frame ends. The lines
  // are drawn from the frame after the message opens.
  if (w.screen_counter > 0) {
    if (--w.screen_counter == 0) {
      message_open(kMessageOpening);
      fade_in(kFadeOpening);
    }
    return;
  }
  // Level 1 prints string 5, and stage 3 prints string 113 below it.
  print_string(kStringLevel + w.level, kLabelY, kTextColour, kAlpha);
  print_string(kStringStageName + w.stage, kNameY, kTextColour, kAlpha);
  cover(kCover);
  if (!message_active()) {
    w.stage_step = kRunning;
    // From here the counter holds the cover's alpha, which running() takes down to 0.
    w.screen_counter = kCover;
    state_word_a() &= ~kSAOpening;
    pause_source_clear(kPauseM, kFreezeHold);
  }
  special_stage_end_test();
}

void running(WarpRecord& w) {
  if (w.screen_counter > 0) {
    w.screen_counter = w.screen_counter > kCoverStep ? w.screen_counter - kCoverStep : 0;
    cover(w.screen_counter);
  }
  // The stage's end goes before START, so no quit question opens on a frame that ends the stage.
  if (special_stage_end_test()) return;
  const int32_t hp = special_link().player_hp ? special_link().player_hp() : 0;
  // Negative hp blocks the question; with no hook hp reads as 0 and the question is allowed.
  if (hp >= 0 && (pressed() & kButtonStart) && game_current_mode() == 0) {
    message_open(kMessageQuit);
    pause_source_set(kPauseM, kFreezeObjects | kFreezeHold);
    w.stage_step = kQuitAsk;
  }
}

// Darkens the screen while the question is up. A refusal leaves the counter where it is, and
// running() fades the cover out from there.
void quit_question(WarpRecord& w) {
  if (w.screen_counter < kCover) w.screen_counter += kCoverStep;
  cover(w.screen_counter);
  if (message_active()) return;
  // On a yes only the hold is released below; the objects stay frozen while quit() runs.
  if (message_choice() == 1) {
    w.stage_step = kQuit;
  } else {
    pause_source_clear(kPauseM, kFreezeObjects);
    w.stage_step = kRunning;
  }
  pause_source_clear(kPauseM, kFreezeHold);
}

void quit(WarpRecord& w) {
  if (w.screen_counter > 0)
    w.screen_counter = w.screen_counter > kCoverStep ? w.screen_counter - kCoverStep : 0;
  cover(w.screen_counter);
  // No new step is stored: leave_to_target changes visit_mode, so the controller returns early
  // from the next frame.
  if (w.screen_counter == 0) leave_to_target(w, kVisitList);
}

}  // namespace

void special_stage_control() {
  WarpRecord& w = record();
  if (w.visit_mode != kVisitStage) return;
  // Cleared on the frame a win or a loss is settled, so no replacement is queued for a stage being
  // left.
  bool upkeep = true;
  switch (w.stage_step) {
    case kStart:
      game_end_mode();
      state_word_a() |= kSAOpening;
      // Taken before any upkeep, since this is the number of enemies the replacements keep up.
      g_SpecialStartCount = int32_t(live_enemies());
      for (uint32_t& f : w.respawn_flags) f = 0;
      spawn_queue_reset();
      fade_out(0);
      w.screen_counter = kOpeningWait;
      w.stage_step = kOpening;
      opening(w);
      break;
    case kOpening:
      opening(w);
      break;
    case kRunning:
      running(w);
      break;
    case kWon:
      if (!fading()) {
        win_bookkeeping(w);
        upkeep = false;
      }
      break;
    case kLost:
      message_open(kMessageLost);
      w.stage_step = kLostAsk;
      // The answer is looked at in the same frame; if no message is active, the loss is settled at
      // once.
      [[fallthrough]];
    case kLostAsk:
      if (!message_active()) {
        lost_answer(w);
        upkeep = false;
      }
      break;
    case kQuitAsk:
      quit_question(w);
      break;
    case kAway:
      break;
    case kQuit:
      quit(w);
      break;
    default:
      // An unknown step is reported and parked in kAway, which does nothing but the upkeep.
      DbgReportOnce(kModule, __LINE__);
      w.stage_step = kAway;
      break;
  }
  if (upkeep) special_respawn_upkeep();
}
