// The options menu's run: the pictures' load, the fades around the menu, and the apply when it
// closes. One call a frame until it answers 0.
#include "game/menu/options_menu.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/loader/loader.h"
#include "game/menu/options_layout.h"
#include "game/menu/text_internal.h"
#include "game/menu/title_link.h"

namespace {

constexpr uint32_t kPictureArea = 7, kPictureSet = 0x10e;
constexpr int32_t kConfigFile = 876;  // "Etc\config_j.ldt"
constexpr uint32_t kSoundOpen = 0x400030f;
constexpr uint32_t kFlagFloorMap = 0x1, kFlagScreens = 0x400000, kFlagFullScreenMenu = 0x40000000;
constexpr uint32_t kFadesHeld = 0x80000000;  // of the freeze word
constexpr uint32_t kOpenFrames = 16, kFadeInFrames = 32, kFadeOutFrames = 16;

// Counts the fade frames down unless the menus' fade counters are held; true at 0.
bool count_down(OptionsRecord* r) {
  // The count drops before the test, so the 32 loaded in state 2 answers true on the 32nd unheld
  // call. A counter already at 0 stays there instead of wrapping, and answers true even while the
  // counters are held.
  if (!(g_System.freeze[0] & kFadesHeld) && r->frame_counter > 0) --r->frame_counter;
  return r->frame_counter == 0;
}

// A fade the link does not supply is skipped, while the frame count still runs, so the menu moves
// through its states with or without it.
void fade(void (*f)(uint32_t), uint32_t frames) {
  if (f) f(frames);
}

}  // namespace

void options_menu_open(OptionsRecord* r, int32_t from_title) {
  r->from_title = uint8_t(from_title);
  r->state = 0;
  r->frame_counter = 0;
  r->page = r->shown_page = r->drawn_page = 0;
  r->cursor = 0;
  r->pulse_index = 0;
  r->cursor_colour = r->highlight_colour = kOptCursorStart;
  // The running layout is picked only in state 0, after this call, so both are put back to dim
  // arrows and row 0.
  for (bool european : {true, false}) {
    OptionsLayout& l = options_layout(european);
    options_arrows_dim(l);
    options_place_cursor(l, 0);
  }
}

// States 0-2 return before the draw because the pictures are not ready yet; states 3-6 break out
// to it. State 4 has no step of its own here, so leaving it rests with options_menu_input.
int32_t options_menu(OptionsRecord* r) {
  switch (r->state) {
    case 0:
      options_pick_layout();
      g_System.screen_hold = 1;
      loader_prefetch_disable();
      // Must come before states 1 and 2 change the word, since the closing state writes this copy
      // back whole.
      r->saved_system_flags = state_word_0();
      ++r->state;
      return 1;
    case 1:
      // Area 7 is released and reset below, so the state waits until no prefetch is running.
      if (loader_prefetch_busy()) return 1;
      r->frame_counter = kOpenFrames;
      state_word_0() &= ~kFlagScreens;
      vram_area_release(kPictureArea);
      vram_area_reset(kPictureArea);
      if (title_link().res_request_area5) title_link().res_request_area5(kConfigFile);
      ++r->state;
      return 1;
    case 2:
      if (loader_busy()) return 1;
      loader_prefetch_enable();
      moji::play_sound(kSoundOpen);
      state_word_0() = (state_word_0() & ~kFlagFloorMap) | kFlagFullScreenMenu;
      r->frame_counter = kFadeInFrames;
      fade(title_link().fade_in, 0);
      fade(title_link().fade_in, kFadeInFrames);
      g_System.screen_hold = 0;
      // Looked up only now, once loader_busy has cleared, because the set arrives with the file
      // requested in state 1.
      r->picture_set = vram_find_texture(kPictureArea, kPictureSet);
      ++r->state;
      return 1;
    case 3:
      if (count_down(r)) {
        options_highlight_shape(options_current_layout(), 0);
        r->page = kOptPageMain;
        r->shown_page = r->drawn_page = 0;
        ++r->state;
      }
      break;
    case 4:
      options_menu_input(r);
      break;
    case 5:
      r->frame_counter = kFadeOutFrames;
      fade(title_link().fade_out, kFadeOutFrames);
      ++r->state;
      break;
    case 6:
      if (count_down(r)) {
        // Waits for the fade-out count, so a change of resolution falls after the fade and not in
        // the middle of it.
        options_apply(r);
        vram_area_release(kPictureArea);
        // options_menu_draw still runs on this frame, and must not find a pointer to the set just
        // released.
        r->picture_set = nullptr;
        state_word_0() &= ~kFlagScreens;
        ++r->state;
      }
      break;
    default:
      // Replaces the whole word, which also drops the full-screen menu flag. Flag changes made by
      // options_apply survive because system_flag wrote them into the saved copy too.
      state_word_0() = r->saved_system_flags;
      r->from_title = 0;
      return 0;
  }
  options_menu_draw(r);
  return 1;
}
