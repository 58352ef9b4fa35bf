// Mode 8: the pause menu. Three entries (continue, quit, options) fade in, a bouncing cursor
// picks one, and the menu fades out again or hands over to a question or the options menu.
#include "class/c_pad.h"
#include "game/flow/fade.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/state/area_modes.h"

namespace {

enum : int16_t {
  kStepOpen = 0,
  kStepFadeIn = 1,
  kStepChoose = 2,
  kStepFadeOut = 3,
  kStepToOptions = 4,
  kStepFromOptions = 5,
  kStepQuitQuestion = 6,
  kStepQuit = 7,
};

enum : int32_t { kEntryContinue = 0, kEntryQuit = 1, kEntryOptions = 2 };

constexpr uint32_t kPausePad = 0x40000000;
constexpr uint32_t kS0OptionsLocked = 0x2000;
constexpr uint32_t kSoundCursor = 0x30f, kSoundCancel = 0x100030f, kSoundConfirm = 0x200030f,
                   kSoundRefused = 0x300030f;
constexpr uint32_t kResumeButtons = 0x42;
constexpr int32_t kMsgQuitQuestion = 0x1f;
constexpr int32_t kAlphaFull = 128, kAlphaStep = 16, kFadeOutNext = 112;
constexpr int32_t kBrightness = 128, kBrightnessChosen = 144;
constexpr int32_t kBounceLow = -32, kBounceHigh = 16, kBounceSpeed = 2;
constexpr int32_t kOptionsFadeFrames = 20, kQuitFadeFrames = 48;

int32_t* values(GameRecord& r) { return r.pause_menu; }

void play(uint32_t sound) { se_request(sound, 0, nullptr, 0, 0, 0, 0); }

// Prepares the record for a fresh menu: cursor on the first entry, all entries transparent, timers
// stopped. The timer bit stays set until fade_out_entries has finished.
void open(GameRecord& r) {
  int32_t* v = values(r);
  r.sub_step = 0;
  state_word_a() |= kSATimersStopped;
  pause_source_clear(kPauseM, kPausePad);
  for (int32_t e = 0; e < kPauseEntries; ++e) {
    v[kPmAlpha + e] = 0;
    v[kPmBrightness + e] = kBrightness;
  }
  v[kPmChosen] = 0;
  v[kPmBounce] = 0;
  v[kPmBounceSpeed] = kBounceSpeed;
  moji_msg_close(0);
  play(kSoundConfirm);
  se_pause_control(0);
  r.step = kStepFadeIn;
}

// Each entry follows the one above it once that one is past the threshold.
void fade_in_entries(GameRecord& r) {
  // The loop reads the alpha it has just raised. Pass 1 gives 16, 0, 0; pass 2 gives 32, 16, 0;
  // pass 3 gives 48, 32, 16. An entry thus runs one pass behind the one above, and the third
  // reaches 128 on pass 10.
  int32_t* a = values(r) + kPmAlpha;
  for (int32_t e = 0; e < kPauseEntries; ++e) {
    if (e > 0 && a[e - 1] <= kAlphaStep) break;
    a[e] = a[e] + kAlphaStep > kAlphaFull ? kAlphaFull : a[e] + kAlphaStep;
  }
  if (a[kPauseEntries - 1] == kAlphaFull) r.step = kStepChoose;
}

void fade_out_entries(GameRecord& r) {
  // Mirrors the fade-in with its own threshold: pass 1 gives 112, 128, 128, pass 2 gives 96, 112,
  // 128, and the third entry reaches 0 on pass 10. As it is the last to vanish, its alpha alone
  // decides when the mode may end.
  int32_t* a = values(r) + kPmAlpha;
  for (int32_t e = 0; e < kPauseEntries; ++e) {
    if (e > 0 && a[e - 1] >= kFadeOutNext) break;
    a[e] = a[e] - kAlphaStep < 0 ? 0 : a[e] - kAlphaStep;
  }
  if (a[kPauseEntries - 1] == 0) {
    state_word_a() &= ~kSATimersStopped;
    game_end_mode();
  }
}

void restart_bounce(int32_t* v) {
  v[kPmBounce] = 0;
  v[kPmBounceSpeed] = kBounceSpeed;
}

// Leaves the menu through the fade-out. The chosen value tells the two ways apart: 0 for the
// continue entry, -1 for the resume buttons.
void resume(GameRecord& r, uint32_t sound, int32_t chosen) {
  se_pause_control(1);
  play(sound);
  r.step = kStepFadeOut;
  values(r)[kPmChosen] = chosen;
}

// Runs once a frame while the menu waits for input. The cursor lives in sub_step and wraps at both
// ends; a move restarts the bounce so that the new entry begins at its normal brightness.
void choose(GameRecord& r) {
  int32_t* v = values(r);
  const PadInput& pad = g_Pad.views[0];
  if (pad.game_repeat & kGameDown) {
    if (++r.sub_step > kPauseEntries - 1) r.sub_step = 0;
    play(kSoundCursor);
    restart_bounce(v);
  }
  if (pad.game_repeat & kGameUp) {
    if (--r.sub_step < 0) r.sub_step = kPauseEntries - 1;
    play(kSoundCursor);
    restart_bounce(v);
  }
  // The bounce climbs from 0 to 16, turns, falls to -32 and turns again, 2 a frame. The cursor's
  // entry therefore swings between brightness 144 and 96, and one full swing takes 48 frames.
  v[kPmBounce] += v[kPmBounceSpeed];
  if (v[kPmBounce] <= kBounceLow) v[kPmBounceSpeed] = kBounceSpeed;
  if (v[kPmBounce] >= kBounceHigh) v[kPmBounceSpeed] = -kBounceSpeed;
  v[kPmBrightness] = kBrightness;
  v[kPmBrightness + r.sub_step] = kBrightness + v[kPmBounce];

  // Tested ahead of confirm and returning at once, so when both are pressed in one frame the
  // resume wins and no entry is carried out.
  if (pad.game_pressed & kResumeButtons) {
    resume(r, kSoundCancel, -1);
    return;
  }
  if (!(pad.game_pressed & kGameConfirm)) return;
  switch (r.sub_step) {
    case kEntryContinue:
      resume(r, kSoundConfirm, 0);
      break;
    case kEntryQuit:
      play(kSoundConfirm);
      moji_msg_open_bank2(kMsgQuitQuestion, 0, 0, 0);
      // The bounce stops once this step is left, so the brightness is pinned to 144, the top of
      // the swing, for as long as the question is open.
      v[kPmBrightness + int32_t(kEntryQuit)] = kBrightnessChosen;
      r.step = kStepQuitQuestion;
      break;
    default:
      // A locked options entry leaves the step unchanged: the refusal sound plays and the cursor
      // can be moved on the next frame.
      if (state_word_0() & kS0OptionsLocked) {
        play(kSoundRefused);
        break;
      }
      play(kSoundConfirm);
      fade_out(kOptionsFadeFrames, 0, 0, 0, -1);
      v[kPmBrightness + int32_t(kEntryOptions)] = kBrightnessChosen;
      r.step = kStepToOptions;
      break;
  }
}

// Waits for the message window to close before reading its choice. Any answer but 1 goes back
// through the fade-in step, where the alphas are already full, so a single pass returns to
// choosing.
void quit_question(GameRecord& r) {
  if (moji_msg_active()) return;
  if (moji_msg_choice() == 1) {
    fade_out(kQuitFadeFrames, 0, 0, 0, -1);
    r.step = kStepQuit;
  } else {
    r.step = kStepFadeIn;
  }
}

}  // namespace

int32_t mode_pause_menu() {
  GameRecord& r = game_record();
  switch (r.step) {
    case kStepOpen:
      open(r);
      // Falling through applies the first fade-in pass in the opening call, so the picture drawn
      // below already shows the first entry at alpha 16.
      [[fallthrough]];
    case kStepFadeIn:
      fade_in_entries(r);
      break;
    case kStepChoose:
      choose(r);
      break;
    case kStepFadeOut:
      fade_out_entries(r);
      break;
    case kStepToOptions:
      // The mode changes once the fade started by choose has run out, which hides the switch
      // between the two menus.
      if (fade_frames_left() == 0) {
        game_set_mode(kModeOptions);
        options_menu_open(0);
      }
      break;
    case kStepFromOptions:
      if (fade_frames_left() == 0) r.step = kStepFadeIn;
      break;
    case kStepQuitQuestion:
      quit_question(r);
      break;
    case kStepQuit:
      if (fade_frames_left() == 0) r.flag_word |= kFlagEndOfGame;
      break;
    default:
      break;
  }
  // Drawn in all steps, also while a question or a fade is running, and after the step's own work
  // so that it shows this frame's values.
  pause_menu_draw(r);
  return 0;
}

// Re-enters past kStepOpen, so the opening sound and the reset of the cursor do not happen again.
// The entries are set to full alpha beforehand because the screen fade alone brings the picture
// back; kStepFromOptions holds input off until it is done.
void pause_menu_return_from_options() {
  game_set_mode(kModePauseMenu);
  GameRecord& r = game_record();
  r.step = kStepFromOptions;
  r.sub_step = kEntryOptions;
  for (int32_t e = 0; e < kPauseEntries; ++e) r.pause_menu[kPmAlpha + e] = kAlphaFull;
  r.pause_menu[kPmChosen] = 0;
  fade_in(kOptionsFadeFrames, 0, 0, 0, -1);
}
