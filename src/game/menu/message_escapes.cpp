// The escapes (0xF3 e) of the message window, its questions and its cursor cell.
#include <array>

#include "diag/dbg_output.h"
#include "game/menu/message_window_internal.h"

using namespace moji;

namespace {

using Handler = Result (*)(TextSystem&, MessageWindow&);

constexpr int32_t kIconX = 255, kIconY = 410;
constexpr uint32_t kSoundCursor = 0x30f, kSoundCancel = 0x100030f, kSoundDecide = 0x200030f;
constexpr uint8_t kNudgeRestart = 30;

bool decide_or_cancel(const TextSystem& ts) {
  return pressed_word() & (ts.language.confirm | ts.language.cancel);
}

// Buttons count only while no scan has just met the end code and the text runs.
bool buttons_live(const TextSystem& ts) { return ts.end_guard == 0 && !text_frozen(); }

// One round takes 32 counts and moves only on odd ones: y grows by 4 over the first eight, rests
// for sixteen, and shrinks by 4 over the last eight, so the icon ends where it began.
void icon_bob(MessageWindow& w) {
  if (text_frozen()) return;
  ++w.icon_counter;
  if (!(w.icon_counter & 1)) return;
  const int32_t step = (w.icon_counter >> 3) & 1;
  if (!(w.icon_counter & 0x10))
    w.icon_y += 1 - step;
  else
    w.icon_y -= step;
}

// The read pointer stays on this escape, so each later call comes back here until the window
// closes. The first call only loads the countdown. With 60 the window closes on the 61st running
// call after that.
Result autoclose(TextSystem& ts, MessageWindow& w) {
  const uint16_t n = be16(w.read + 2);
  if (!(w.flags & msgflag::kTimed)) {
    w.flags |= msgflag::kTimed;
    w.countdown = int16_t(n);
    return Result::kStop;
  }
  // 0xffff holds the window open without a limit, and frozen text stops the count.
  if (n == 0xffff || text_frozen()) return Result::kStop;
  if (--w.countdown < 0) {
    // Keeps the same flag bits as close_window(0).
    w.flags = (w.flags & 0x3003) | (document_flag() ? msgflag::kNewPage : 0);
    moji_window_reset();
  }
  (void)ts;
  return Result::kStop;
}

Result wait_icon(TextSystem& ts, MessageWindow& w, uint8_t glyph_wide, uint8_t glyph_latin) {
  // The first call only sets the icon up and returns before it looks at the buttons, so a press in
  // that call does not end the wait.
  if (!(w.flags & msgflag::kWaitButton)) {
    w.icon_x = kIconX;
    w.icon_y = kIconY;
    w.icon_counter = 0;
    w.flags |= msgflag::kWaitButton;
    return Result::kStop;
  }
  icon_bob(w);
  place_cursor_cell(glyph_wide, glyph_latin, w.icon_x, w.icon_y);
  if (!text_frozen() && decide_or_cancel(ts) && ts.end_guard == 0) {
    // Fast printing ends with the wait, so the press that answers it does not carry a fast run
    // into the next text.
    w.flags &= ~(msgflag::kWaitButton | msgflag::kFast);
    w.read += 2;
  }
  return Result::kStop;
}
Result wait_icon_a(TextSystem& ts, MessageWindow& w) { return wait_icon(ts, w, 213, 124); }
Result wait_icon_b(TextSystem& ts, MessageWindow& w) { return wait_icon(ts, w, 212, 117); }

Result wait_button(TextSystem& ts, MessageWindow& w) {
  if (!(w.flags & msgflag::kWaitButton)) {
    w.flags |= msgflag::kWaitButton;
    w.wait_kind = w.read[2];
  }
  // Every wait kind, known or not, waits for decide or cancel.
  if (decide_or_cancel(ts) && buttons_live(ts)) {
    w.flags &= ~(msgflag::kWaitButton | msgflag::kFast);
    w.read += 3;
  }
  return Result::kStop;
}

Result wait_frames(TextSystem&, MessageWindow& w) {
  // A running fade-in holds the wait back, so its frames are counted only after the fade is over.
  if (w.flags & msgflag::kFadeIn) return Result::kStop;
  if (!(w.flags & msgflag::kTimed)) {
    w.flags |= msgflag::kTimed;
    w.countdown = int16_t(be16(w.read + 2));
  }
  if (text_frozen()) return Result::kStop;
  // The call that loads the countdown also counts, so 0 passes at the first running call and 2 at
  // the third.
  if (--w.countdown < 0) {
    w.read += 4;
    w.flags &= ~msgflag::kTimed;
    // The countdown is shared with the pace that the speed escape sets, so it must be reloaded
    // before printing goes on.
    w.countdown = w.interval;
  }
  return Result::kGoOnFast;
}

Result colour(TextSystem&, MessageWindow& w) {
  w.colour = w.read[2];
  w.read += 3;
  return Result::kStop;
}

// The choices of a question: n, then n big-endian (x, y) pairs.
struct Choices {
  const uint8_t* at;
  uint32_t n;
  int16_t x(uint32_t i) const { return int16_t(be16(at + 4 * i)); }
  int16_t y(uint32_t i) const { return int16_t(be16(at + 4 * i + 2)); }
};

void show_choice(TextSystem& ts, MessageWindow& w, const Choices& c, uint32_t i) {
  // The bob is taken off x, so the cursor slides left as it grows. An index past the choices gives
  // offset 0 from the window's base.
  w.choice_x = int16_t(i < c.n ? c.x(i) - ts.cursor_bob : 0);
  w.choice_y = int16_t(i < c.n ? c.y(i) : 0);
  w.choice_screen_x = int16_t(w.base_x + w.choice_x);
  w.choice_screen_y = int16_t(w.base_y + w.choice_y);
}

// The nearest other choice in one direction along a line, by 9-bit distance; ties go to the
// later choice.
uint32_t nearest(const Choices& c, uint32_t from, bool vertical, bool backward) {
  uint32_t best = from, best_d = 0x200;
  for (uint32_t i = 0; i < c.n; ++i) {
    if (vertical ? c.x(i) != c.x(from) : c.y(i) != c.y(from)) continue;
    const int32_t a = vertical ? c.y(from) : c.x(from), b = vertical ? c.y(i) : c.x(i);
    // The 9-bit mask makes the distance wrap, so moving past the end of a line comes round to its
    // far side. Forward from x 100, a choice at 200 is 100 away and one at 40 is 452 away: 200
    // wins, and 40 is taken only when nothing lies ahead. Distance 0 drops the starting choice
    // itself.
    const uint32_t d = uint32_t(backward ? a - b : b - a) & 0x1ff;
    if (d != 0 && d <= best_d) best = i, best_d = d;
  }
  return best;
}

// Runs once per call until it is answered: the first call sets up the default answer, later ones
// move the cursor or finish. Rule 0 ignores the cancel button, the others accept it. Rule 1 also
// plays the cancel sound when the last choice is confirmed.
Result question(TextSystem& ts, MessageWindow& w, int rule) {
  const Choices c{w.read + 3, w.read[2]};
  if (!(w.flags & msgflag::kQuestion)) {
    w.flags |= msgflag::kQuestion;
    w.flags &= ~msgflag::kAnswered;
    w.answer = w.default_answer;
    ts.cursor_bob = 0;
    ts.bob_timer = kNudgeRestart;
    show_choice(ts, w, c, w.answer);
    w.icon_counter = 0;
    return Result::kStop;
  }
  // The zero position is not used, because place_cursor_cell works out its own for these two
  // glyphs.
  place_cursor_cell(214, 125, 0, 0);
  const uint32_t pressed = pressed_word();
  const uint32_t past = 3 + 4 * c.n;
  if ((pressed & ts.language.confirm) && buttons_live(ts)) {
    const bool last = rule == 1 && c.n > 0 && w.answer == c.n - 1;
    play_sound(last ? kSoundCancel : kSoundDecide);
    w.flags |= msgflag::kAnsweredNow | msgflag::kAnswered;
    w.read += past;
    return Result::kStop;
  }
  if (rule != 0 && (pressed & ts.language.cancel) && buttons_live(ts)) {
    // A cancelled answer is stored as the number of choices, one past the last index. The branch
    // escape then falls through its table, and choice in message_open.cpp reports -1 by the flag.
    w.answer = uint8_t(c.n);
    w.flags |= msgflag::kAnsweredNow | msgflag::kAnswered | msgflag::kCancelled;
    play_sound(kSoundCancel);
    w.read += past;
    return Result::kStop;
  }
  // A default answer beyond the choices starts at the first one.
  uint32_t sel = w.answer < c.n ? w.answer : 0;
  const uint32_t before = sel;
  if (!text_frozen() && c.n > 0) {
    // A vertical and a horizontal step can both happen in one call, the second starting from the
    // result of the first.
    const uint32_t r = repeat_word();
    if (r & (0x10 | 0x20000))
      sel = nearest(c, sel, true, true);
    else if (r & (0x40 | 0x80000))
      sel = nearest(c, sel, true, false);
    if (r & (0x80 | 0x100000))
      sel = nearest(c, sel, false, true);
    else if (r & (0x20 | 0x40000))
      sel = nearest(c, sel, false, false);
  }
  if (sel != before) {
    ts.cursor_bob = 0;
    ts.bob_timer = kNudgeRestart;
    play_sound(kSoundCursor);
  }
  w.answer = uint8_t(sel);
  show_choice(ts, w, c, sel);
  // The timer runs from 30 down to 0. At 7 to 4 the bob grows by one each call and at 3 to 0 it
  // shrinks again, so it reaches 4 and is back at 0 when the timer restarts.
  --ts.bob_timer;
  if (ts.bob_timer >= 4 && ts.bob_timer <= 7)
    ++ts.cursor_bob;
  else if (ts.bob_timer < 4)
    --ts.cursor_bob;
  if (ts.bob_timer == 0) ts.bob_timer = kNudgeRestart;
  return Result::kStop;
}
Result question_fixed(TextSystem& ts, MessageWindow& w) { return question(ts, w, 0); }
Result question_rule1(TextSystem& ts, MessageWindow& w) { return question(ts, w, 1); }
Result question_rule2(TextSystem& ts, MessageWindow& w) { return question(ts, w, 2); }

// Follows a question: the table holds one message number for each answer, and the chosen message
// is started from the same group. With two entries, answer 1 reads the fifth byte of the escape.
Result branch(TextSystem&, MessageWindow& w) {
  const uint32_t n = w.read[2];
  // A cancelled answer (n) or a number beyond the group goes on past the table.
  const uint8_t t = w.answer < n ? w.read[3 + w.answer] : kEnd;
  const int32_t highest = w.group ? int32_t(le16(w.group) / 2) - 2 : -1;
  // The end code in the table means no jump. The target is also held against the group's highest
  // index before anything is reset.
  if (t != kEnd && w.group && int32_t(t) <= highest) {
    moji_page_reset();
    moji_start_message(t);
  } else {
    w.read += 3 + n;
  }
  return Result::kStop;
}

Result mark(TextSystem&, MessageWindow& w) {
  w.read += 4;
  return Result::kGoOn;
}

Result speed(TextSystem&, MessageWindow& w) {
  // The pace is the fourth byte, and reloading the countdown makes it count from the very next
  // glyph.
  w.interval = w.read[3];
  w.read += 4;
  w.countdown = w.interval;
  return Result::kGoOn;
}

// The width of a centred line, with the wide glyphs' extra pixels up to its end.
uint16_t line_width(const TextSystem& ts, uint16_t w, const uint8_t* from) {
  // Each wide glyph adds two pixels: a width of 100 with three of them becomes 106. The count
  // starts at the given text, so callers must step over the operands first.
  if (wide_language(ts.language_code)) w = uint16_t(w + 2 * moji_count_wide_forward(from));
  return w;
}

Result window_rect(TextSystem& ts, MessageWindow& w) {
  const uint8_t e = w.read[1];
  const uint8_t* p = w.read;
  w.base_x = int16_t(w.origin_x + int16_t(be16(p + 2)));
  w.base_y = int16_t(w.origin_y + int16_t(be16(p + 4)));
  w.text_width = be16(p + 6);
  w.text_height = be16(p + 8);
  w.read += 10;
  w.text_width = line_width(ts, w.text_width, w.read);
  // For escape 35 the x operand is the middle of the line, so half the widened width comes off.
  // This must follow line_width.
  if (e == 35) w.base_x = int16_t(w.base_x - uint16_t(w.text_width) / 2);
  // The y operand marks the bottom edge: with origin 0, y 400 and height 42 the text starts at
  // 358.
  w.base_y = int16_t(w.base_y - w.text_height);
  w.cursor_x = w.base_x;
  w.cursor_y = w.base_y;
  return Result::kGoOn;
}

Result centre_line(TextSystem& ts, MessageWindow& w) {
  const int16_t x = int16_t(be16(w.read + 2));
  uint16_t width = be16(w.read + 4);
  w.read += 6;
  width = line_width(ts, width, w.read);
  // Only the cursor moves; the window's base, which the choices are placed from, stays as it was.
  w.cursor_x = int16_t(w.origin_x + x - width / 2);
  return Result::kGoOn;
}

Result italic_on(TextSystem&, MessageWindow& w) {
  w.italic = 1;
  w.read += 4;
  return Result::kGoOn;
}
Result italic_off(TextSystem&, MessageWindow& w) {
  w.italic = 0;
  w.read += 4;
  return Result::kGoOn;
}

Result shift(TextSystem&, MessageWindow& w) {
  // The operand is a signed count of sixteenths of the advance, cut toward zero: with advance 19,
  // 8 moves the cursor 9 pixels right and -8 moves it 9 left.
  w.cursor_x = int16_t(w.cursor_x + int32_t(float(w.advance) / 16.0f * float(int8_t(w.read[2]))));
  w.read += 3;
  return Result::kGoOn;
}

Result fade_in(TextSystem&, MessageWindow& w) {
  const uint8_t n = w.read[2];
  w.read += 3;
  if (n == 0) {  // a fade over no frames is done at once
    w.fade_value = 0x8000;
    w.fade_frames = 0;
    w.flags &= ~msgflag::kFadeIn;
    return Result::kGoOn;
  }
  w.flags |= msgflag::kFadeIn;
  w.fade_frames = n;
  // 0x8000 is full strength, so 16 frames give a step of 2048. The escape itself does not wait;
  // the flag marks the fade as running.
  w.fade_step = int16_t(0x8000 / n);
  w.fade_value = 0;
  return Result::kGoOn;
}

// Unlike fade_in this holds the text at the escape until the fade is over. The timed flag is
// shared with the other timed escapes, so it must be cleared on the way out or the next one would
// skip its setup.
Result fade_out(TextSystem&, MessageWindow& w) {
  if (!(w.flags & msgflag::kTimed)) {
    const uint8_t n = w.read[2];
    w.flags |= msgflag::kTimed;
    w.fade_frames = n;
    w.fade_step = int16_t(n ? -0x8000 / n : 0);
  }
  if (text_frozen()) return Result::kStop;
  if (w.fade_frames > 0) {
    w.fade_value = uint16_t(w.fade_value + w.fade_step);
    --w.fade_frames;
  }
  if (w.fade_frames <= 0) {
    // The step is rounded, so the end value is forced: from 0x8000, ten frames of -3276 would
    // leave 8. A count of 0 gets here in the first running call.
    w.fade_value = 0;
    w.flags &= ~msgflag::kTimed;
    w.read += 3;
  }
  return Result::kGoOnFast;
}

Result band_alpha(TextSystem&, MessageWindow& w) {
  w.band_alpha = w.read[2];
  w.read += 3;
  return Result::kGoOn;
}

// Slots not set here stay null, which moji_escape tests for. An escape added here needs its length
// in escape_length too.
constexpr std::array<Handler, kEscapeCount> kEscapes = [] {
  std::array<Handler, kEscapeCount> t{};
  t[2] = autoclose;
  t[3] = wait_icon_a;
  t[4] = wait_icon_b;
  t[5] = wait_button;
  t[6] = wait_frames;
  t[9] = colour;
  t[16] = question_fixed;
  t[17] = question_rule1;
  t[18] = question_rule2;
  t[24] = branch;
  t[32] = mark;
  t[33] = speed;
  t[34] = window_rect;
  t[35] = window_rect;
  t[36] = centre_line;
  t[38] = italic_on;
  t[39] = italic_off;
  t[41] = shift;
  t[42] = fade_in;
  t[43] = fade_out;
  t[44] = band_alpha;
  return t;
}();

}  // namespace

Result moji::moji_escape(uint8_t e) {
  TextSystem& ts = g_TextSystem;
  MessageWindow& w = *ts.window;
  if (e >= kEscapeCount || !kEscapes[e]) {
    // An escape without a handler: step over its number.
    DbgReportOnce(kModule, kLineBadEscape);
    // Two bytes is also the length escape_length gives an escape it does not know.
    w.read += 2;
    return Result::kStop;
  }
  return kEscapes[e](ts, w);
}

// One window cell is claimed at first use and then written again until cursor_cell_taken is
// cleared. With no cell free nothing is drawn.
void moji::place_cursor_cell(uint8_t glyph_wide, uint8_t glyph_latin, int32_t cx, int32_t cy) {
  TextSystem& ts = g_TextSystem;
  MessageWindow& w = *ts.window;
  if (!ts.cursor_cell_taken) {
    if (w.glyph_count < 0 || uint32_t(w.glyph_count) >= kWindowCells) return;
    ts.cursor_cell = uint16_t(w.glyph_count++);
    ts.cursor_cell_taken = 1;
  }
  const bool latin_code = latin(ts.language_code);
  const uint8_t glyph = latin_code ? glyph_latin : glyph_wide;
  if (glyph == 214 || glyph == 125) {
    // The question cursor sits on the selected choice.
    cx = w.choice_screen_x + w.advance / 2 - (wide_language(ts.language_code) ? 2 : 0);
    cy = w.choice_screen_y + w.line_height / 2 + 1;
  }
  const Language& l = language(ts.language_code);
  // The low nibble is the column and the high one the row, in sixteenths of a pixel: with 16 by 16
  // cells, glyph 214 (0xd6) lies at 1536, 3328.
  const int32_t u = (glyph & 15) * l.page0_w * 16, v = (glyph >> 4) * l.page0_h * 16;
  GlyphCell& c = ts.window_cells[ts.cursor_cell];
  c = GlyphCell{};
  c.tex[0] = uint16_t(u);
  c.tex[1] = uint16_t(v);
  // 256 sixteenths are 16 pixels, the size of the square drawn around the centre below.
  c.tex[2] = uint16_t(u + 256);
  c.tex[3] = uint16_t(v + 256);
  c.screen[0] = int16_t(cx - 8);
  c.screen[1] = int16_t(cy - 8);
  c.screen[2] = int16_t(cx + 8);
  c.screen[3] = int16_t(cy + 8);
}
