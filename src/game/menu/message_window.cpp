// The message window: opening, the page scan and the typewriter step with its control codes.
#include "diag/dbg_output.h"
#include "game/menu/message_window_internal.h"

using namespace moji;

namespace {

constexpr int32_t kAdvance = 19, kLineHeight = 21;
constexpr int32_t kRubyW = 10, kRubyH = 12;
constexpr uint8_t kBandAlpha = 72;

MessageWindow& win() { return *g_TextSystem.window; }

// Without a kerning table the result is 0, which trims nothing.
uint8_t kerning_of(uint8_t index) {
  const uint8_t* k = g_TextSystem.kerning;
  return k ? k[index] : 0;
}

void start_message(uint32_t n) {
  MessageWindow& w = win();
  w.flags &= ~(msgflag::kAnsweredNow | msgflag::kFast);
  const uint8_t* entry = w.group + 2 * n;
  const uint8_t* text = w.limit;
  // Both the table entry and the offset it holds must lie inside the bank before the text pointer
  // is taken from them.
  if (entry + 2 <= w.limit && w.group + le16(entry) < w.limit) text = w.group + le16(entry);
  // An offset outside the bank starts at the bank's end, which reads as the end code.
  if (text == w.limit) DbgReportOnce(kModule, kLineBadBankOffset);
  w.message_start = text;
  w.read = text;
  // The countdown holds back glyphs, not control codes: with 1, the first glyph waits one step
  // while leading codes already run.
  w.countdown = 1;
}

void apply_open_flags(MessageWindow& w, uint32_t open) {
  struct Rule {
    uint32_t bit, flags;
    int32_t interval;  // -1 keeps it
    int16_t origin_y;
    bool sets_origin;
  };
  constexpr Rule kRules[] = {
      {0x10000000, 0, 1, 0, true},
      {0x20000000, msgflag::kNoSpeedUp | msgflag::kNoPageScan, 0, -8, true},
      {0x40000000, msgflag::kNoSpeedUp | msgflag::kNoPageScan, 0, 0, true},
      {0x80000000, msgflag::kNoSpeedUp, 0, 30, true},
      {0x08000000, 0, 0, 0, true},
      {0x2, msgflag::kNoSpeedUp, -1, 0, false},
      {0x1, msgflag::kNoPageScan, -1, 0, false},
  };
  // Rows apply in table order, so with several bits set the later row wins the interval and origin
  // while the flags add up. An open of 0x30000000 ends with interval 0 and origin -8.
  for (const Rule& r : kRules) {
    if (!(open & r.bit)) continue;
    w.flags |= r.flags;
    if (r.interval >= 0) w.interval = uint8_t(r.interval);
    if (r.sets_origin) w.origin_y = r.origin_y;
  }
}

// Waits out the countdown, then types one glyph. With interval 2 the countdown runs 2, 1, 0 and
// the glyph appears on the third step; fast typing skips the wait, and frozen text holds the
// count.
Result at_glyph(MessageWindow& w, bool fast) {
  if (!(fast || w.countdown == 0)) {
    if (!text_frozen()) --w.countdown;
    return Result::kStop;
  }
  w.flags &= ~msgflag::kNewPage;
  moji_type_glyph(w.advance, w.line_height);
  w.cursor_x = int16_t(w.cursor_x + w.advance);
  w.countdown = w.interval;
  // Interval 0 lets the whole run of glyphs appear in one step. Otherwise the loop goes on only in
  // fast mode, and not between a position save and its restore.
  if (w.interval == 0) return Result::kGoOn;
  return w.saved_flag ? Result::kStop : Result::kGoOnFast;
}

// With interval 0 the typing carries on past a position code; otherwise the code uses up the step.
Result after_position_code(const MessageWindow& w) {
  return w.interval == 0 ? Result::kGoOn : Result::kStop;
}

// Sub-code 0 saves the place where the base text starts, 2 types small glyphs above that place,
// and 1 returns to the end of the base text.
Result at_f6(MessageWindow& w) {
  const uint8_t sub = w.read[1];
  if (sub == 0) {
    w.saved_x = w.cursor_x;
    w.saved_y = w.cursor_y;
    w.saved_flag = 1;
    w.read += 2;
  } else if (sub == 1) {
    w.cursor_x = w.saved_x;
    w.cursor_y = w.saved_y;
    w.saved_flag = 0;
    w.read += 2;
  } else if (sub == 2) {
    const uint8_t n = w.read[2];
    // The x operand is signed and the rise of 12 equals the small glyphs' height. A start saved at
    // (100, 50) with operand -3 puts them at (97, 38).
    w.saved_x = int16_t(w.saved_x + int8_t(w.read[3]));
    w.saved_y = int16_t(w.saved_y - 12);
    w.read += 4;
    // After the swap the saved pair holds the end of the base text, which sub-code 1 needs to
    // carry on the line.
    std::swap(w.cursor_x, w.saved_x);
    std::swap(w.cursor_y, w.saved_y);
    // The count comes from the text, so the loop also ends at the bank's limit, at a code that is
    // no glyph, and at a glyph cut short.
    for (uint32_t i = 0; i < n && w.read < w.limit && is_prefix(*w.read); ++i) {
      if (code_length(w.read, w.limit) > uint32_t(w.limit - w.read)) break;
      moji_type_glyph(kRubyW, kRubyH);
      w.cursor_x = int16_t(w.cursor_x + kRubyW);
    }
  } else {
    // No such sub-code: step over it rather than stand on it for ever.
    DbgReportOnce(kModule, kLineBadSubCode);
    w.read += 2;
    return Result::kStop;
  }
  return after_position_code(w);
}

Result step_code(TextSystem& ts, MessageWindow& w) {
  // This must come before any operand is read: a code cut off by the limit ends the message just
  // as the end code does.
  const bool at_end = w.read >= w.limit || *w.read == kEnd ||
                      code_length(w.read, w.limit) > uint32_t(w.limit - w.read);
  if (at_end) {
    // The reset clears window_busy, which ends the typewriter's loop, and leaves the read pointer
    // null, so nothing may use it afterwards.
    moji_window_reset();
    ts.end_guard = 1;
    return Result::kStop;
  }
  const uint8_t* p = w.read;
  if (is_prefix(*p)) return at_glyph(w, (w.flags & msgflag::kFast) != 0);
  switch (*p) {
    case 0xf1:
      w.cursor_x = w.base_x;
      w.cursor_y = w.base_y;
      w.glyph_count = 0;
      ts.cursor_cell_taken = 0;
      w.page_field = 0;
      // The wait is big-endian, unlike the bank's offsets: f1 00 1e holds the new page's first
      // glyph back for 30 steps.
      w.countdown = int16_t(be16(p + 1));
      w.read += 3;
      w.flags |= msgflag::kNewPage;
      if (!(w.flags & msgflag::kNoPageScan)) {
        // The scan starts after this code, so the page break just taken cannot count as the next
        // one.
        w.page_scan_start = w.read;
        moji_page_scan();
      }
      return Result::kStop;
    case 0xf2:
      w.cursor_x = w.base_x;
      w.cursor_y = int16_t(w.cursor_y + p[1]);
      ++w.line_count;
      w.read += 2;
      return Result::kStop;
    case 0xf3:
      return moji_escape(p[1]);
    case 0xf4:
      w.cursor_x = int16_t(w.cursor_x + w.advance);
      // Each wide glyph has moved the cursor 2 pixels too far; a nonzero operand takes that back,
      // so 5 of them since the last 0xf4 cost 10 pixels.
      if (wide_language(ts.language_code) && p[1])
        w.cursor_x = int16_t(w.cursor_x - 2 * moji_count_wide_back(p));
      w.read += 2;
      return Result::kStop;
    case 0xf5:
      w.read += 1;
      return Result::kStop;
    case 0xf6:
      return at_f6(w);
    case 0xf7:
      w.read += 1;
      // The interval stays 0 for the following glyphs, not just the next one, though a code that
      // returns kStop still ends the step.
      w.interval = 0;
      w.countdown = 0;
      return Result::kGoOn;
    case 0xf8:
      w.colour = p[1];
      w.read += 2;
      return Result::kStop;
    default:
      // A byte that is no code: step over it so that the window can still end.
      DbgReportOnce(kModule, kLineStrayByte);
      w.read += 1;
      return Result::kStop;
  }
}

bool buttons_speed_up(const TextSystem& ts, const MessageWindow& w) {
  if ((w.flags & msgflag::kNoSpeedUp) || text_frozen() || ts.end_guard) return false;
  const uint32_t pressed = pressed_word();
  if (pressed & ts.language.cancel) return true;
  // Confirm answers a question, so there it does not hurry the text; elsewhere it needs at least
  // two glyphs on the page. Cancel has neither condition.
  return (pressed & ts.language.confirm) && !(w.flags & msgflag::kQuestion) && w.glyph_count > 1;
}

}  // namespace

void moji_page_reset() {
  TextSystem& ts = g_TextSystem;
  MessageWindow& w = win();
  w.glyph_count = 0;
  ts.cursor_cell_taken = 0;
  w.colour = 0;
  w.page_field = 0;
  w.fade_value = 0x8000;
  w.fade_frames = 0;
  w.flags &= ~msgflag::kFadeIn;
  w.line_count = 0;
  w.interval = 1;
}

// Closes the window and empties its pointers. The flags and the answer are copied to last_flags
// and last_answer first, since the flags are lost here.
void moji_window_reset() {
  TextSystem& ts = g_TextSystem;
  MessageWindow& w = win();
  ts.window_busy = 0;
  ts.busy = 0;
  w.last_flags = w.flags;
  w.last_answer = w.answer;
  w.flags = 0;
  w.read = w.message_start = w.group = nullptr;
  w.limit = nullptr;
  moji_page_reset();
}

// Looks ahead for a place where the text pauses: an 0xf1 whose second operand byte is 0, or escape
// 2 to 5 or 24. Finding none before the end, it sets end_guard, which makes buttons_speed_up
// refuse.
void moji_page_scan() {
  TextSystem& ts = g_TextSystem;
  const MessageWindow& w = win();
  const uint8_t* p = w.page_scan_start;
  if (!p) return;
  while (p < w.limit && *p != kEnd) {
    const uint32_t n = code_length(p, w.limit);
    if (n > uint32_t(w.limit - p)) break;
    if (p[0] == 0xf1 && p[2] == 0) return;
    if (p[0] == 0xf3) {
      const uint8_t e = p[1];
      if ((e >= 2 && e <= 5) || e == 24) return;
    }
    p += n;
  }
  ts.end_guard = 1;
}

int32_t moji_msg_start(const uint8_t* group, uint32_t n, uint32_t open_flags) {
  TextSystem& ts = g_TextSystem;
  const uint8_t* limit = group ? limit_of(group) : nullptr;
  if (!group || !limit || limit - group < 2) return 0xff;
  // The first offset gives the table's size: 12 means 6 entries, and less 2 the highest number
  // accepted is 4. A negative result must be refused before the unsigned comparison with n.
  const int32_t h = int32_t(le16(group) / 2) - 2;
  ts.group_size2 = uint16_t(h);
  if (h < 0 || n > uint32_t(h)) return 0xff;
  MessageWindow& w = win();
  ts.window_busy = 1;
  ts.busy = 1;
  w.group = group;
  w.limit = limit;
  w.fade_value = 0x8000;
  w.fade_frames = 0;
  w.line_count = 0;
  w.colour = 0;
  w.default_answer = uint8_t(ts.default_answer);
  w.saved_flag = 0;
  // Assigning rather than adding drops the previous message's flags, and the open flags go on top,
  // so this line must precede apply_open_flags.
  w.flags = msgflag::kOpen;
  apply_open_flags(w, open_flags);
  ts.message_number = uint16_t(n);
  start_message(n);
  if (!(w.flags & msgflag::kNoPageScan)) {
    w.page_scan_start = w.message_start;
    w.band_alpha = kBandAlpha;
    moji_page_scan();
  }
  return 0;
}

void moji::moji_start_message(uint32_t n) { start_message(n); }

// Runs codes until one asks to stop. kGoOnFast continues only while kFast is set, and that flag
// lasts until a message starts or the window resets.
void moji_typewriter_step() {
  TextSystem& ts = g_TextSystem;
  MessageWindow& w = win();
  if (!(w.flags & 0x1)) return;
  if (buttons_speed_up(ts, w)) w.flags |= msgflag::kFast;
  while (ts.window_busy) {
    const Result r = step_code(ts, w);
    if (r == Result::kStop || (r == Result::kGoOnFast && !(w.flags & msgflag::kFast))) break;
  }
  if ((w.flags & msgflag::kFadeIn) && w.fade_frames > 0) {
    w.fade_value = uint16_t(w.fade_value + w.fade_step);
    if (!text_frozen()) --w.fade_frames;
    if (w.fade_frames == 0) {
      // The last frame sets the full value outright, so rounding in fade_step leaves no remainder.
      w.fade_value = 0x8000;
      w.flags &= ~msgflag::kFadeIn;
    }
  }
}

void moji_type_glyph(int32_t width, int32_t height) {
  MessageWindow& w = win();
  Glyph g;
  if (!decode_glyph(w.read, w.limit, false, &g)) {
    // A glyph that cannot be decoded moves reading to the limit, so the next step ends the
    // message.
    w.read = w.limit;
    return;
  }
  w.page_field = g.page_field;
  w.palette_field = g.palette_field;
  // The high nibble is trimmed before the glyph and the low nibble after it, so 0x32 passes 3 and
  // then 2 to trim. Glyphs outside page 0 are not kerned.
  const uint8_t k = g.page0 ? kerning_of(g.index) : 0;
  w.cursor_x = int16_t(w.cursor_x - trim(k >> 4, width));
  moji_emit_glyph(g.index, width, height);
  w.cursor_x = int16_t(w.cursor_x - trim(k & 15, width));
  w.read += g.length;
}

void moji_emit_glyph(uint8_t index, int32_t width, int32_t height) {
  TextSystem& ts = g_TextSystem;
  MessageWindow& w = win();
  // A full page drops further glyphs without a cell, while the caller still advances the cursor
  // and the text.
  if (w.glyph_count < 0 || uint32_t(w.glyph_count) >= kWindowCells) return;
  GlyphCell& c = ts.window_cells[w.glyph_count];
  c = GlyphCell{};
  c.page = w.page_field;
  c.palette = w.palette_field;
  c.colour = w.colour;
  Glyph g;
  g.index = index;
  g.row = uint8_t(index >> 4);
  g.page0 = w.page_field == 0 && w.palette_field == 0;
  glyph_texture(g, c.tex);
  const int32_t x = w.cursor_x, y = w.cursor_y;
  c.screen[0] = int16_t(x);
  c.screen[1] = int16_t(y);
  c.screen[2] = int16_t(x + width);
  c.screen[3] = int16_t(y + height);
  const bool sheared = w.italic != 0;
  if (sheared) {
    // The lower edge moves left by a third of the width, 6 pixels for a 19-pixel glyph, while the
    // upper edge stays put.
    const int32_t lean = width / 3;
    c.shear[0] = int16_t(x - lean);
    c.shear[1] = int16_t(y + height);
    c.shear[2] = int16_t(x - lean + width);
    c.shear[3] = int16_t(y + height);
  }
  ++w.glyph_count;
  // Wide glyphs grow by a pixel above and below and 2 to the right: 19 by 21 at (100, 50) covers
  // (100, 49) to (121, 72). The cursor's extra 2 pixels are what the 0xf4 code can take back.
  if (wide_language(ts.language_code) && !g.page0) {
    --c.screen[1];
    ++c.screen[3];
    c.screen[2] = int16_t(c.screen[2] + 2);
    if (sheared) {
      ++c.shear[1];
      ++c.shear[3];
      c.shear[2] = int16_t(c.shear[2] + 2);
    }
    w.cursor_x = int16_t(w.cursor_x + 2);
  }
}
