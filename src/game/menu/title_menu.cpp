// The title menu (title state 1): the title picture with a blinking start prompt, then the
// five-entry menu. One call a frame; the step byte keeps the progress and the call draws last.
#include "class/c_draw2d.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/menu/options_menu.h"
#include "game/menu/save_load.h"
#include "game/menu/text_internal.h"
#include "game/menu/title_link.h"
#include "game/menu/title_task.h"
#include "game/sound/sound_services.h"

namespace {

enum Entry : int8_t { kNewGame, kLoadGame, kOptions, kExtras, kQuit };

constexpr uint32_t kFadeFrames = 18, kFadeFramesGame = 64;
constexpr uint32_t kIdleFrames = 2340;
constexpr uint32_t kOptionsBackFrames = 30;
constexpr int32_t kTitleMusic = 994;
constexpr uint32_t kMusicStartPaused = 0x800, kMusicPauseResume = 0x400, kMusicStart = 0x100,
                   kMusicFadeStop = 0x8000;
constexpr int32_t kConfigFile = 876;
constexpr uint32_t kRawStart = 0x8;
constexpr uint32_t kConfirm = 0x1, kCancel = 0x2, kUp = 0x4, kDown = 0x8;
constexpr uint32_t kSoundStart = 0x707080f, kSoundMove = 0x7080f, kSoundBack = 0x107080f,
                   kSoundGame = 0x607080f, kSoundScreen = 0x207080f;
constexpr uint32_t kFlagLoadedGame = 0x8, kFlagSaveToContinue = 0x8000;
constexpr int32_t kExtrasFirstRow = 10;

constexpr int16_t kFull = 128, kBarLow = 32;
constexpr int16_t kBlinkStep = 5, kMenuStep = 16, kBarDim = 8;
constexpr int8_t kBarPulse = 2;
constexpr uint8_t kBlinkHold = 16;

// Without an installed query no fade counts as running, so the steps that wait for one go straight
// on.
bool fading() { return title_link().fade_frames_left && title_link().fade_frames_left() != 0; }
void fade_in(uint32_t frames) {
  if (title_link().fade_in) title_link().fade_in(frames);
}
void fade_out(uint32_t frames) {
  if (title_link().fade_out) title_link().fade_out(frames);
}
bool game_saved() { return g_SaveLoad.saved_game != 0; }
uint32_t pressed() { return g_Pad.views[0].game_pressed; }

// Packs alpha into the top byte and the level into the three below: grey(0x80, 64) gives
// 0x40808080. Both are cut to 8 bits, so a negative value would come out bright.
uint32_t grey(int32_t level, int32_t alpha) {
  const uint32_t g = uint32_t(level) & 0xff;
  return g | g << 8 | g << 16 | (uint32_t(alpha) & 0xff) << 24;
}

// Runs the prompt through rise, hold, fall and pause. At 5 a call the alpha passes 128 on call 26
// (130, clamped), holds 16 calls, falls to 0 in 26 more and pauses 16: a cycle of 84 calls.
void blink(TitleRecord* t) {
  switch (t->blink_phase) {
    case 0:
      t->start_alpha += kBlinkStep;
      t->hold_count = 0;
      if (t->start_alpha >= kFull) {
        t->start_alpha = kFull;
        t->blink_phase = 1;
      }
      break;
    case 1:
      if (++t->hold_count >= kBlinkHold) t->blink_phase = 2;
      break;
    case 2:
      t->start_alpha -= kBlinkStep;
      if (t->start_alpha <= 0) {
        t->start_alpha = 0;
        t->blink_phase = 3;
      }
      break;
    default:
      // The pause counts down what the hold counted up. A count already at 0 ends it at once
      // instead of being decremented.
      if (t->hold_count == 0 || --t->hold_count == 0) t->blink_phase = 0;
      break;
  }
}

void start_prompt(TitleRecord* t) {
  blink(t);
  if (g_Pad.views[0].buttons & kRawStart) {
    t->cursor = game_saved() ? kLoadGame : kNewGame;
    moji::play_sound(kSoundStart);
    t->step = 3;
    return;
  }
  ++t->timer;
  // Waiting for alpha 0 lets the prompt finish its blink, so the fade to the demo can start some
  // frames after the limit.
  if (t->timer > kIdleFrames && t->start_alpha == 0) {
    fade_out(kFadeFrames);
    t->blink_phase = 0;
    t->step = 8;
  }
}

void menu_shown(TitleRecord* t) {
  t->entries_alpha = t->bar_level = kFull;
  t->bar_step = 0;
}

void bar_reset(TitleRecord* t) {
  t->bar_level = kFull;
  t->bar_step = 0;
}

void menu_input(TitleRecord* t) {
  // Holds input back until a fade-in, such as the one after the options menu, has ended.
  if (fading()) return;
  const uint32_t p = pressed();
  // Confirm wins over the other buttons when several arrive in one call. The cursor stays put from
  // here on, because act reads it again once the fade is over.
  if (p & kConfirm) {
    bgm_request(kMusicFadeStop, 1, -1);
    const bool game = t->cursor == kNewGame || t->cursor == kLoadGame;
    fade_out(game ? kFadeFramesGame : kFadeFrames);
    moji::play_sound(game ? kSoundGame : kSoundScreen);
    t->step = 6;
  } else if (p & kUp) {
    moji::play_sound(kSoundMove);
    if (--t->cursor < 0) t->cursor = kQuit;
    // Load Game is stepped over without a save: up from Options (2) gives 1, which becomes New
    // Game (0).
    if (t->cursor == kLoadGame && !game_saved()) t->cursor = kNewGame;
    bar_reset(t);
  } else if (p & kDown) {
    moji::play_sound(kSoundMove);
    ++t->cursor;
    // The skip comes before the wrap test, so that test sees the entry the cursor really lands on.
    if (t->cursor == kLoadGame && !game_saved()) t->cursor = kOptions;
    if (t->cursor > int8_t(t->last_entry)) t->cursor = kNewGame;
    bar_reset(t);
  } else if (p & kCancel) {
    moji::play_sound(kSoundBack);
    // Everything goes dark and the blink restarts from its rise, so the prompt comes back from
    // nothing.
    t->entries_alpha = t->bar_level = 0;
    t->blink_phase = 0;
    t->start_alpha = t->band_alpha = 0;
    t->step = 2;
  }
}

// While the fade runs the bar dims; true once it has ended.
bool dim_until_faded(TitleRecord* t) {
  if (fading()) {
    // A full bar reaches 0 in 16 calls, within the shorter 18-frame fade, and then stays there.
    t->bar_level = t->bar_level > kBarDim ? int16_t(t->bar_level - kBarDim) : int16_t(0);
    return false;
  }
  t->entries_alpha = t->bar_level = 0;
  return true;
}

// Called again each frame from step 7 while the load screen returns 0. A positive result leaves
// the title for the loaded game; a negative one returns to the menu.
void load_game(TitleRecord* t) {
  const int32_t result = svld_screen_load();
  if (result == 0) return;
  sys_set_resident_top(t->resident_top);
  if (result > 0) {
    state_word_0() |= kFlagLoadedGame | kFlagSaveToContinue;
    if (t->title_set) vram_unregister_set(t->title_set);
    // With the pointer cleared, title_menu stops drawing and the released set is not used again.
    t->title_set = nullptr;
    t->state = kTitleLeave;
    t->step = 0;
    return;
  }
  // Confirming had faded out both screen and music, so both must be started again before the menu
  // returns.
  fade_in(kFadeFrames);
  bgm_request(kMusicStart, -1, kTitleMusic);
  menu_shown(t);
  t->step = 4;
}

// Runs on every call while the step is 7. New Game, Options and Extras move on at once; Load Game
// and Quit can stay here over many calls.
void act(TitleRecord* t) {
  switch (t->cursor) {
    case kNewGame:
      g_Settings.start_kind = 0;
      t->state = kTitleLeave;
      t->step = 0;
      break;
    case kLoadGame:
      load_game(t);
      break;
    case kOptions:
      options_menu_open(&g_OptionsRecord, kFromTitle);
      t->step = 9;
      break;
    case kExtras:
      extras_options_load(t);
      t->extras_row = kExtrasFirstRow;
      g_TitleSaveNeeded = 0;
      t->state = kTitleExtras;
      t->step = 0;
      break;
    default:
      // The request holds until the window has closed.
      if (title_link().exit_request) title_link().exit_request();
      break;
  }
}

// Steps 0 and 1 bring in picture and music, 2 is the prompt, 3 to 5 the menu, 6 and 7 fade out and
// carry out the chosen entry, 8 leads to the demo, and 9 and 10 cover the options menu and the
// return from it.
void step(TitleRecord* t) {
  switch (t->step) {
    case 0:
      t->timer = 0;
      t->start_alpha = t->band_alpha = t->entries_alpha = t->bar_level = 0;
      fade_in(kFadeFrames);
      bgm_request(kMusicStartPaused, -1, kTitleMusic);
      t->step = 1;
      break;
    case 1:
      // The music was requested paused in step 0; it is resumed only when the fade is over and its
      // stream is ready.
      if (fading() || !stream_is_ready(bgm_current_channel())) break;
      bgm_request(kMusicPauseResume, 1, -1);
      t->step = 2;
      break;
    case 2:
      start_prompt(t);
      break;
    case 3:
      // From 0, 16 a call reaches 128 on the eighth call. Step 4 then sets exact values, as draw
      // also nudges the bar while it is at 32 or below.
      t->band_alpha += kMenuStep;
      t->entries_alpha += kMenuStep;
      t->bar_level += kMenuStep;
      t->start_alpha = 0;
      t->bar_step = 0;
      if (t->band_alpha >= kFull) t->step = 4;
      break;
    case 4:
      t->timer = 0;
      t->start_alpha = 0;
      t->band_alpha = kFull;
      menu_shown(t);
      // Set before menu_input, which may itself move to step 2 or 6; the other order would
      // overwrite that choice.
      t->step = 5;
      menu_input(t);
      break;
    case 5:
      menu_input(t);
      break;
    case 6:
      if (dim_until_faded(t)) t->step = 7;
      break;
    case 7:
      act(t);
      break;
    case 8:
      if (!dim_until_faded(t)) break;
      t->timer = 0;
      t->state = kTitleDemo;
      t->step = 0;
      break;
    case 9:
      // A nonzero result means the options menu is still open.
      if (options_menu(&g_OptionsRecord) != 0) break;
      loader_prefetch_add(kConfigFile);
      t->timer = 0;
      t->step = 10;
      break;
    default:
      // Lets 30 calls pass and goes on at the 31st.
      if (++t->timer <= kOptionsBackFrames) break;
      fade_in(kFadeFrames);
      bgm_request(kMusicStart, -1, kTitleMusic);
      t->timer = 0;
      menu_shown(t);
      t->step = 5;
      break;
  }
}

constexpr uint32_t kDepthFront = 0xfffc, kDepthBack = 0xfffb;
constexpr uint32_t kOpaqueGrey = 0x80808080;
constexpr int32_t kEntries = 5, kEntryPitch = 24;
constexpr uint8_t kLanguageJapanese = 1;

void draw(TitleRecord* t) {
  const TextureRecord* set = t->title_set;
  if (t->start_alpha > 0) {
    const uint32_t c = grey(0x80, t->start_alpha);
    draw2d_sprite(0, 336, kDepthFront, 256, 32, c, set, 1, 0, 0, 0, 0);
    draw2d_sprite(256, 336, kDepthFront, 256, 32, c, set, 1, 0, 0, 32, 0);
  }
  if (t->entries_alpha > 0) {
    // The bar sits 2 left of and 1 below its entry: for Options (2) it is at y 343, the text at
    // 342. Its brightness pulses while its alpha stays fixed.
    draw2d_sprite_alpha_test(158, 295 + kEntryPitch * t->cursor, kDepthBack, 192, 32,
                             grey(t->bar_level, 0x80), set, 1, 1, 0, 72, 0);
    for (int32_t i = 0; i < kEntries; ++i)
      draw2d_sprite_alpha_test(160, 294 + kEntryPitch * i, kDepthFront, 192, 24,
                               grey(0x80, t->entries_alpha), set, 1, i == t->cursor ? 1 : 2, 0,
                               113 + kEntryPitch * i, 0);
    if (!fading()) {
      // The direction changes only at the limits and is kept between them. From 128 to 32 at 2 a
      // call takes 48 calls, and as many back.
      if (t->bar_level >= kFull) t->bar_step = -kBarPulse;
      if (t->bar_level <= kBarLow) t->bar_step = kBarPulse;
      t->bar_level += t->bar_step;
    }
  }
  if (t->band_alpha > 0) {
    const int32_t y = g_System.language_code == kLanguageJapanese ? 284 : 300;
    // Only the alpha byte is set, so the band's colour is black and band_alpha alone sets its
    // strength.
    draw2d_sprite_scaled(0, y, kDepthFront, 512, 174, uint32_t(t->band_alpha & 0xff) << 24, set, 1,
                         2, 0, 0, 2, 2, 0);
  }
  draw2d_sprite(0, 0, kDepthBack, 512, 448, kOpaqueGrey, set, 0, 0, 0, 0, 0);
}

}  // namespace

void title_menu(TitleRecord* t) {
  step(t);
  // The options menu's pictures lie below the title's depths: while it runs (step 9) the
  // title's own pictures would cover it whole, so they stay off.
  constexpr uint8_t kStepActing = 7, kStepOptions = 9;
  // The step runs first, so the state is tested afresh: a state just left has its step back at 0,
  // which would pass the step tests and draw the menu once more.
  if (t->title_set && t->step != kStepActing && t->step != kStepOptions && t->state == kTitleMenu)
    draw(t);
}
