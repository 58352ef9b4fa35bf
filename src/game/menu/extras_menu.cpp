// The extras menu: the unlocked extra modes and new-game options, one frame a call.
#include "game/menu/extras_internal.h"
#include "game/menu/extras_link.h"
#include "game/menu/extras_menu_rows.h"
#include "game/menu/extras_screen.h"
#include "game/menu/game_settings.h"
#include "game/menu/title_task.h"
#include "game/stage/background.h"

namespace {

using namespace extras;

constexpr uint32_t kFadeMenu = 24;
constexpr uint32_t kSoundClose = 0x500030f;
constexpr uint8_t kGlowFull = 128;

enum State : uint8_t { kOpen, kWaitFade, kInput, kClosing };

void restart_wobble(TitleRecord* t) {
  t->wobble = 0;
  t->wobble_step = 1;
}

// A value whose choice is no longer offered falls back to the row's default.
void reset_unoffered(TitleRecord* t) {
  for (int32_t c = 0; c < kChoiceRows; ++c) {
    const int32_t row = kFirstChoiceRow + c;
    const int32_t v = choice_get(t, row);
    if (v < 0 || v >= kChoiceTable[c].count || !g_MenuAvailability.choice[c][v])
      choice_set(t, row, kChoiceTable[c].fallback);
  }
}

void open(TitleRecord* t) {
  fade_in(kFadeMenu);
  bg_disable();
  t->glow_level = kGlowFull;
  t->glow_step = 0;
  availability_build(g_Settings.unlock);
  reset_unoffered(t);
  restart_wobble(t);
  t->extras_state = kWaitFade;
}

void close(TitleRecord* t) {
  sound(kSoundBack);
  sound(kSoundClose);
  fade_out(kFadeMenu);
  t->extras_result = 1;
  t->extras_state = kClosing;
}

// Up or down to the next offered row, wrapping past either end.
void move_row(TitleRecord* t, int32_t step) {
  sound(kSoundMove);
  t->glow_level = kGlowFull;
  t->glow_step = 0;
  restart_wobble(t);
  do {
    t->extras_row += step;
    if (t->extras_row < 0) t->extras_row = kRowBack;
    if (t->extras_row > kRowBack) t->extras_row = 0;
  } while (!g_MenuAvailability.row[t->extras_row]);
}

void choose_mode(TitleRecord* t) {
  const MenuRow& row = kMenuRows[t->extras_row];
  sound(kSoundDecide);
  fade_out(kFadeFrames);
  if (g_Settings.new_unlock & row.offer) {
    g_Settings.new_unlock &= ~row.offer;
    g_TitleSaveNeeded = 1;
  }
  t->extras_result = int8_t(row.result);
  t->extras_state = kClosing;
}

void input(TitleRecord* t) {
  if (repeat() & kUp) move_row(t, -1);
  if (repeat() & kDown) move_row(t, 1);
  if (t->extras_row < 0 || t->extras_row > kRowBack || !g_MenuAvailability.row[t->extras_row])
    t->extras_row = kRowBack;
  const uint32_t p = pressed();
  // A cancel in the same frame as a confirm wins, and the confirm does nothing.
  if (p & kCancel) {
    t->cancelled = 1;
    close(t);
    return;
  }
  const int32_t row = t->extras_row;
  if (row >= 1 && row < kFirstChoiceRow) {
    if (p & kConfirm) choose_mode(t);
  } else if (row >= kFirstChoiceRow && row < kRowBack) {
    const int32_t c = row - kFirstChoiceRow;
    const uint8_t* offered = g_MenuAvailability.choice[c];
    const int32_t count = kChoiceTable[c].count;
    if (p & kLeft) choice_set(t, row, extras_choice_next(t, offered, choice_get(t, row), count));
    if (p & kRight) choice_set(t, row, extras_choice_prev(t, offered, choice_get(t, row), count));
  } else if (row == kRowBack && (p & kConfirm)) {
    close(t);
  }
}

int32_t changed(TitleRecord* t, int32_t value) {
  sound(kSoundMove);
  restart_wobble(t);
  return value;
}

}  // namespace

int32_t extras_choice_next(TitleRecord* t, const uint8_t* availability, int32_t value,
                           int32_t count) {
  for (int32_t v = value + 1; v < count; ++v)
    if (availability[v]) return changed(t, v);
  return value;
}

// The count is not needed going down; it keeps the pair's signature alike.
int32_t extras_choice_prev(TitleRecord* t, const uint8_t* availability, int32_t value,
                           int32_t /*count*/) {
  for (int32_t v = value - 1; v >= 0; --v)
    if (availability[v]) return changed(t, v);
  return value;
}

int32_t extras_menu(TitleRecord* t) {
  int32_t result = 0;
  switch (t->extras_state) {
    case kOpen:
      open(t);
      [[fallthrough]];
    case kWaitFade:
      if (!fading()) t->extras_state = kInput;
      break;
    case kInput:
      input(t);
      break;
    case kClosing:
      if (!fading()) result = t->extras_result;
      break;
    default:
      // State 4 belongs to row 0, which is never offered.
      t->extras_state = kInput;
      break;
  }
  extras_menu_draw(t);
  return result;
}
