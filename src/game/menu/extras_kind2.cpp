// The screen of extra mode 2 (the special area's stages): start or back, and after a run the
// unlock of its final stage and the save screen.
#include "class/c_draw2d_util.h"
#include "game/menu/extras_internal.h"
#include "game/menu/extras_link.h"
#include "game/menu/extras_screen.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/menu/title_task.h"
#include "game/menu/warp_record.h"
#include "game/stage/background.h"

namespace {

using namespace extras;

constexpr uint32_t kUnlockFinal = 0x04000000;  // of unlock words 1 and 2
constexpr int32_t kMessageUnlock = 47;
constexpr uint32_t kUnlockWindow = 0x80000000;
constexpr uint32_t kMessageWait = 60, kAfterSaveWait = 80, kUnlockWait = 120;

enum State : uint8_t {
  kShow,
  kChoose,
  kBack = kStateBack,
  kStart,
  kUnlocked,
  kWait,
  kSave,
  kAfterSave
};
static_assert(kStart == kStateStart);

// The pointer is tested first because the record may hold no progress bits.
bool final_cleared(const WarpRecord& w) {
  return w.progress_bits && bits_test(w.progress_bits, kWarpFinalClearedBit) != 0;
}

// Input is ignored while a fade runs, so one press cannot start a second fade or change the state
// twice.
void choose(TitleRecord* t) {
  if (fading()) return;
  const uint32_t p = pressed();
  if (p & kConfirm) {
    fade_out(kFadeFrames);
    if (t->screen_choice == 0) {
      sound(kSoundDecide);
      // The option byte is shared with other extra modes, so a start here puts it back to 0.
      g_ExtraModeBytes.mode_option = 0;
      t->screen_state = kStart;
    } else {
      sound(kSoundBack);
      t->screen_state = kBack;
    }
  } else if (p & kCancel) {
    sound(kSoundBack);
    fade_out(kFadeFrames);
    t->screen_state = kBack;
  } else {
    choice_move(&t->screen_choice, 1);
  }
}

void draw(const TitleRecord* t) {
  switch (t->screen_state) {
    case kShow:
    case kChoose:
    case kBack:
    case kStart:
      break;
    // The unlock, wait and save states show no choices; a new state with choices must be added
    // above.
    default:
      return;
  }
  choice_sprite(t, 156, 320, 0, 0, t->screen_choice == 0 ? kChoiceOn : kChoiceOff);
  choice_sprite(t, 156, 368, 0, 64, t->screen_choice == 1 ? kChoiceOn : kChoiceOff);
}

}  // namespace

void extras_kind2_prepare(TitleRecord* t, int32_t after_run) {
  t->screen_state = t->screen_step = t->screen_choice = 0;
  find_choice_set(t);
  // Without a run, or with result 0, the state stays kShow and the screen opens on its choices.
  if (!after_run || g_WarpRecord.result == 0) return;
  // The unlock message needs the cleared bit, result 2 and an unlock bit not yet set. Any other
  // non-zero result goes straight to saving.
  if (final_cleared(g_WarpRecord) && g_WarpRecord.result == 2 &&
      !(g_Settings.unlock & kUnlockFinal)) {
    message_open_bank2(kMessageUnlock, kUnlockWindow);
    bg_disable();
    sound(kSoundUnlock);
    // Setting the bit at once keeps the message from coming up again after a later run, and the
    // save screen that follows runs with it already set.
    g_Settings.unlock |= kUnlockFinal;
    g_Settings.new_unlock |= kUnlockFinal;
    t->screen_state = kUnlocked;
    t->timer = kUnlockWait;
  } else {
    bg_disable();
    t->screen_state = kSave;
  }
}

int32_t extras_kind2_screen(TitleRecord* t) {
  int32_t result = 0;
  switch (t->screen_state) {
    case kShow:
      show_chunk(t, 2);
      fade_in(kFadeFrames);
      t->screen_state = kChoose;
      // The choices are handled in the same call, but the fade just begun normally holds input
      // back until it ends.
      [[fallthrough]];
    case kChoose:
      choose(t);
      break;
    case kBack:
    case kStart:
      result = screen_end(t);
      break;
    case kUnlocked:
      fade_in(0);
      // The save screen has to wait until the player has closed the message.
      if (message_active()) break;
      sound(kSoundDecide);
      t->timer = kMessageWait;
      t->screen_state = kWait;
      break;
    case kWait:
      // One step per call: from 60, the 60th call reaches 0 and moves on to kSave. The test before
      // the decrement keeps 0 from going lower.
      if (t->timer > 0) --t->timer;
      if (t->timer == 0) t->screen_state = kSave;
      break;
    case kSave:
      // The save screen is called again on each pass until it returns 0.
      if (svld_screen_title() != 0) break;
      t->timer = kAfterSaveWait;
      t->screen_state = kAfterSave;
      break;
    case kAfterSave:
      if (t->timer > 0) --t->timer;
      if (t->timer != 0) break;
      // Cleared once the save screen has finished and its 80-call wait is over, just before the
      // choices return.
      g_TitleSaveNeeded = 0;
      fade_out(0);
      t->screen_state = kShow;
      break;
    default:
      t->screen_state = kShow;  // no such state: the screen starts over
      break;
  }
  draw(t);
  return result;
}
