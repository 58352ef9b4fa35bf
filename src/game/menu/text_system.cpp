/*
 * Sets up the shared text record g_TextSystem and advances it once a frame. moji_init clears the
 * cells and saved bank, then has moji_language_init rebuild the language-dependent part and the
 * message window. moji_frame steps the typewriter first, then makes quads from the window's glyphs
 * and the print queue. The small wrappers give the text code its sound, pad and state access.
 */
#include "game/menu/text_system.h"

#include <cstring>

#include "class/c_pad.h"
#include "game/menu/text_internal.h"
#include "game/sound/sound_services.h"

TextSystem g_TextSystem;

namespace {
constexpr uint32_t kTextFreeze = 0x80000;      // of the freeze word
constexpr uint32_t kDocumentFlag = 0x8000000;  // of SystemStateB
constexpr uint64_t kTex1Glyphs = 0x61, kTex1Restore = 0x60;
constexpr int32_t kAdvance = 19, kLineHeight = 21;
}  // namespace

namespace moji {
void play_sound(uint32_t id) { se_request(id, 0, nullptr, 0, 0, 0, 0); }
uint32_t pressed_word() { return g_Pad.views[0].pressed; }
uint32_t repeat_word() { return g_Pad.views[0].repeat; }
bool text_frozen() { return g_System.freeze[0] & kTextFreeze; }
bool document_flag() { return g_System.state_b & kDocumentFlag; }
}  // namespace moji

void moji_set_language(const SysLanguageSet& set) { g_TextSystem.language = set; }

void moji_language_init() {
  TextSystem& ts = g_TextSystem;
  const uint8_t code = g_System.language_code;
  ts.language_code = code;
  // A code outside 1 to 10 leaves the kerning pointer as it was.
  if (code >= 1 && code <= 10) ts.kerning = moji::kerning_table(moji::language(code).table);
  ts.busy = 0;
  ts.window_busy = 0;
  ts.colour_r = 0x80;
  ts.colour_g = ts.colour_b = 0;
  ts.window = &ts.window_record;
  MessageWindow& w = *ts.window;
  w.origin_x = w.origin_y = 0;
  w.fade_value = 0x8000;
  w.fade_frames = 0;
  w.fade_step = 0;
  w.flags &= ~msgflag::kFadeIn;
  w.advance = kAdvance;
  w.line_height = kLineHeight;
  moji_window_reset();
}

void moji_init() {
  TextSystem& ts = g_TextSystem;
  ts.saved_page = nullptr;
  ts.saved_bank = TextBank{};
  ts.quiet = 0;
  ts.end_guard = 0;
  ts.depth_base = 0;
  std::memset(ts.window_cells, 0, sizeof ts.window_cells);
  std::memset(ts.print_cells, 0, sizeof ts.print_cells);
  moji_language_init();
  ts.print_cell_count = 0;
  ts.queue_write = ts.print_queue;
}

void moji_frame() {
  TextSystem& ts = g_TextSystem;
  // The count holds while text is frozen and stops at 0, since the unsigned field would otherwise
  // wrap to 65535.
  if (!moji::text_frozen() && ts.end_guard) --ts.end_guard;
  if (ts.window_busy == 1) moji_typewriter_step();
  moji::link_tex1(kTex1Glyphs);
  bool made = false;
  // Read after the typewriter step, so whatever that step did to the window shows in this same
  // frame.
  if (ts.window_busy == 1 && ts.window->glyph_count > 0) made = moji_draw_window_glyphs(ts);
  made |= moji_draw_print(ts);
  if (ts.print_cell_count) {
    made = true;
    ts.print_cell_count = 0;
  }
  if (made) moji::link_tex1(kTex1Restore);
  if (moji::document_flag() && ts.window_busy == 1) moji_draw_band(ts);
}

void moji_set_quiet(uint8_t quiet) { g_TextSystem.quiet = quiet; }
