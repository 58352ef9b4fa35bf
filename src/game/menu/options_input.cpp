// The options menu's input in state 4, by page: the main page's rows and buttons, the cursor
// move animations and the restore-defaults question.
#include "class/c_pad.h"
#include "game/menu/options_layout.h"
#include "game/menu/options_menu.h"
#include "game/menu/text_internal.h"
#include "game/menu/title_link.h"

namespace {

constexpr uint32_t kConfirm = 0x1, kCancel = 0x2, kUp = 0x4, kDown = 0x8, kLeft = 0x10,
                   kRight = 0x20;
constexpr uint32_t kSoundCursor = 0x30f, kSoundBack = 0x100030f, kSoundDecide = 0x200030f,
                   kSoundClose = 0x500030f;
constexpr uint8_t kPageOpened = 0x80;  // the question's window was opened
constexpr int32_t kAskDefaults = 53, kDefaultsRestored = 54;
constexpr uint32_t kQuestionFlags = 0x8000000;
constexpr uint32_t kPulseLast = 63;
// From 0x80 a fade takes four frames: 0x60, 0x40, 0x20, 0.
constexpr uint32_t kAlphaStep = 0x20, kAlphaFull = 0x80;

bool european_rows_offered(const OptionsRecord* r) {
  return options_current_layout().european && r->from_title;
}

// The rows the cursor visits above the buttons, in order.
int row_order(const OptionsRecord* r, int8_t* out) {
  // Row numbers have a gap between the common rows and the European switches, so moves go by
  // position in this list rather than by adding 1. The caller's array needs room for kOptRows
  // entries.
  int n = 0;
  for (int8_t row = 0; row <= kOptRowInput; ++row) out[n++] = row;
  if (european_rows_offered(r))
    for (int8_t row = kOptRowSwitchA; row <= kOptRowSwitchC; ++row) out[n++] = row;
  return n;
}

bool is_button(int8_t row) { return row == options_left_button() || row == options_right_button(); }

// The flag a toggle row switches, 0 for the other rows.
uint32_t toggle_bit(int8_t row) {
  switch (row) {
    case 0:
      return kOptSubtitlesOff;
    case 1:
      return kOptMusicOff;
    case 2:
      return kOptEffectsOff;
    case 9:
      return kOptSwitchA;
    case 10:
      return kOptSwitchB;
    case 11:
      return kOptSwitchC;
    default:
      return 0;
  }
}

// Advancing the state takes the menu out of input, and the idle page makes options_menu_input do
// nothing but dim the arrows.
void close(OptionsRecord* r) {
  moji_msg_close(0);
  ++r->state;
  r->page = kOptPageIdle;
  r->drawn_page = 0;
}

void close_with_sounds(OptionsRecord* r) {
  moji::play_sound(kSoundBack);
  moji::play_sound(kSoundClose);
  options_highlight_off(options_current_layout());
  close(r);
}

// The cursor row changes at once, but its picture stays on the old row until move_animation has
// faded it out. The page chosen here also tells that animation which highlight shape to use.
void start_move(OptionsRecord* r, int8_t target) {
  r->cursor = target;
  r->cursor_colour = kOptCursorStart;
  r->move_phase = 0;
  if (target == options_left_button())
    r->page = kOptPageMoveLeft;
  else if (target == options_right_button())
    r->page = kOptPageMoveRight;
  else
    r->page = kOptPageMoveRow;
}

void light_mode_keys(OptionSettings& s, uint32_t repeat) {
  // Left and right both flip between 0 and 1. With both bits set the second line undoes the first.
  if (repeat & kLeft) s.light_mode = s.light_mode == 0 ? 1 : uint8_t(s.light_mode - 1);
  if (repeat & kRight) s.light_mode = s.light_mode >= 1 ? 0 : uint8_t(s.light_mode + 1);
}

void resolution_keys(OptionSettings& s, uint32_t repeat) {
  const bool largest = options_largest_offered();
  int32_t i = s.resolution_index;
  if (repeat & kLeft) {
    // Stepping left from 0 wraps to the last entry on offer, which is one lower when the largest
    // resolution is not available.
    if (--i < 0) i = largest ? kResolutionLargest : kResolutionLargest - 1;
  }
  if (repeat & kRight) {
    ++i;
    // The largest entry is skipped when it is not offered. The second test also brings back an
    // index already standing on it.
    if ((i == kResolutionLargest && !largest) || i > kResolutionLargest) i = 0;
  }
  s.resolution_index = uint8_t(i);
}

void row_keys(OptionsRecord* r, int8_t row, uint32_t repeat, uint32_t pressed) {
  OptionSettings& s = r->settings;
  const bool sideways = repeat & (kLeft | kRight);
  if (const uint32_t bit = toggle_bit(row)) {
    if (!sideways) return;
    // Either direction flips the bit, and both together flip it once.
    s.option_flags ^= bit;
  } else if (row == kOptRowLight) {
    if (!sideways) return;
    light_mode_keys(s, repeat);
  } else if (row == kOptRowResolution) {
    if (!sideways) return;
    resolution_keys(s, repeat);
  } else {
    // This row acts on a fresh press, not on repeat, and does nothing while no handler is linked.
    // It returns before the cursor sound, as buttons do.
    if (row == kOptRowInput && (pressed & kConfirm) && title_link().input_configuration)
      title_link().input_configuration();
    return;
  }
  moji::play_sound(kSoundCursor);
}

// True when a button took the frame's input.
bool button_keys(OptionsRecord* r, int8_t row, uint32_t held, uint32_t pressed) {
  if (!is_button(row)) return false;
  if (pressed & kConfirm) {
    if (row == options_left_button()) {
      close_with_sounds(r);
    } else {
      moji::play_sound(kSoundDecide);
      // Any open message is closed first, so that the question asked on the next frame has the
      // window to itself.
      moji_msg_close(0);
      r->page = kOptPageAskDefaults;
    }
    return true;
  }
  // Holding toward the other button moves there.
  int8_t target = row;
  if (held & kLeft) target = options_left_button();
  // With both directions held, right wins because it is tested last. Holding toward the current
  // button returns false and leaves the frame to up_down.
  if (held & kRight) target = options_right_button();
  if (target == row) return false;
  moji::play_sound(kSoundCursor);
  start_move(r, target);
  return true;
}

void up_down(OptionsRecord* r, int8_t row, uint32_t repeat) {
  if (!(repeat & (kUp | kDown))) return;
  int8_t order[kOptRows];
  const int n = row_order(r, order);
  // A row missing from the list leaves -1: up then does nothing and down goes to the left button.
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (order[i] == row) at = i;
  int8_t target = row;
  // Up is tested first and wins over down. From either button it leads to the last row offered,
  // and down from that row leads to the left button.
  if (repeat & kUp) {
    if (is_button(row))
      target = order[n - 1];
    else if (at > 0)
      target = order[at - 1];
    else
      return;  // row 0 stays, silently
  } else if (!is_button(row)) {
    target = at >= 0 && at + 1 < n ? order[at + 1] : options_left_button();
  }
  moji::play_sound(kSoundCursor);
  r->pulse_index = 0;
  start_move(r, target);
}

void main_page(OptionsRecord* r) {
  const PadInput& pad = g_Pad.views[0];
  OptionsLayout& l = options_current_layout();
  // Cancel comes before the rest, so closing never also changes a setting in the same frame.
  if (pad.game_pressed & kCancel) {
    close_with_sounds(r);
    return;
  }
  if (++r->pulse_index > kPulseLast) r->pulse_index = 0;
  const int8_t row = r->cursor;
  const int8_t pair = row >= 0 && row < kOptRows ? l.row_arrow[row] : -1;
  if (pair >= 0 && pair < l.arrow_pairs) {
    // The lit colour lasts one frame, because options_menu_input dims the arrows before each page
    // runs.
    if (pad.game_held & kLeft) l.arrows[pair][0].colour = kOptArrowLit;
    if (pad.game_held & kRight) l.arrows[pair][1].colour = kOptArrowLit;
  }
  // A row's value may change and the cursor still move in the same frame; a button that takes the
  // input ends the frame instead.
  row_keys(r, row, pad.game_repeat, pad.game_pressed);
  if (button_keys(r, row, pad.game_held, pad.game_pressed)) return;
  up_down(r, row, pad.game_repeat);
}

// Fades the cursor out on the old row, moves it while its alpha is 0, then fades it in. No keys
// are read until the alpha reaches 0x80 and the main page returns.
void move_animation(OptionsRecord* r) {
  uint32_t alpha = r->cursor_colour >> 24;
  if (r->move_phase == 0) {
    alpha = alpha > kAlphaStep ? alpha - kAlphaStep : 0;
    if (alpha == 0) {
      OptionsLayout& l = options_current_layout();
      // The subtraction turns the page into shape 0, 1 or 2, so the row, left and right move pages
      // must keep consecutive values in that order.
      options_highlight_shape(l, (r->page & 0x7f) - kOptPageMoveRow);
      options_place_cursor(l, r->cursor);
      r->move_phase = 1;
    }
  } else {
    alpha += kAlphaStep;
    if (alpha >= kAlphaFull) {
      alpha = kAlphaFull;
      r->page = kOptPageMain;
    }
  }
  // Only the top byte changes, so the colour survives the fade.
  r->cursor_colour = (r->cursor_colour & 0xffffff) | alpha << 24;
}

void ask_defaults(OptionsRecord* r) {
  if (!(r->page & kPageOpened)) {
    // A question that cannot open (no message) counts as declined.
    if (!moji_msg_open_bank2(kAskDefaults, kQuestionFlags, 0, 0) && !moji_msg_active()) {
      r->page = kOptPageMain;
      return;
    }
    // The mark sits above the 0x7f mask used for dispatch, so the page stays the same while later
    // frames look for the answer instead of opening again.
    r->page |= kPageOpened;
    return;
  }
  const int32_t choice = moji_msg_choice_now();
  // No answer yet keeps the page, and the question is polled again next frame.
  if (choice == kChoiceNone) return;
  moji_msg_close(0);
  // Choice 1 restores the defaults; any other answer, cancelling included, goes back to the main
  // page unchanged.
  if (choice == 1) {
    moji_msg_open_bank2(kDefaultsRestored, kQuestionFlags, 0, 0);
    options_menu_reset(r);
    // The page is set after the reset so that it holds whatever the reset does to the record, and
    // it drops the opened mark.
    r->page = kOptPageDefaultsDone;
  } else {
    r->page = kOptPageMain;
  }
}

void defaults_done(OptionsRecord* r) {
  // The main page gets no input until the notice has gone.
  if (moji_msg_active()) return;
  moji_msg_close(0);
  r->page = kOptPageMain;
}

}  // namespace

void options_menu_input(OptionsRecord* r) {
  options_arrows_dim(options_current_layout());
  switch (r->page & 0x7f) {
    case kOptPageMain:
      main_page(r);
      break;
    case kOptPageMoveRow:
    case kOptPageMoveLeft:
    case kOptPageMoveRight:
      move_animation(r);
      break;
    case kOptPageAskDefaults:
      ask_defaults(r);
      break;
    case kOptPageDefaultsDone:
      defaults_done(r);
      break;
    default:
      break;
  }
}
