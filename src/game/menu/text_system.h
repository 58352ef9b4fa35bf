#pragma once
// The text system: message banks and font pages, glyph cells, the print queue and the one
// message window, and the language metrics that the language set-up stores into it.
//
// It is a host record: nothing 32-bit points into it, so its pointers are native; the banks
// and font pages they name live in console memory. Every bank is kept with its end, and no
// lookup, scan, typing step or copy reads past it.
#include <cstdarg>
#include <cstdint>

#include "class/c_system.h"

struct TextureRecord;

inline constexpr uint32_t kWindowCells = 1536;
inline constexpr uint32_t kPrintCells = 6144;
inline constexpr uint32_t kPrintQueueBytes = 6144;
inline constexpr uint32_t kSpliceBytes = 2048;
inline constexpr uint32_t kSecondaryBankBytes = 32768;
inline constexpr uint32_t kEscapeCount = 45;

// One glyph's quad source; 32 bytes.
struct GlyphCell {
  uint16_t page;
  uint16_t palette;
  uint16_t alpha;
  uint16_t colour;
  int16_t shear[4];   // bottom-left x, y, bottom-right x, y; all 0 when upright
  uint16_t tex[4];    // left, top, right, bottom in sixteenths of a texel
  int16_t screen[4];  // left, top, right, bottom: x in pixels, y in half lines
};
static_assert(sizeof(GlyphCell) == 32);

// Window flags.
namespace msgflag {
inline constexpr uint32_t kOpen = 0x3, kNoSpeedUp = 0x4, kWaitButton = 0x10, kQuestion = 0x20,
                          kTimed = 0x40, kFadeIn = 0x80, kFast = 0x100, kNoPageScan = 0x2000,
                          kNewPage = 0x4000, kAnswered = 0x10000000, kCancelled = 0x20000000,
                          kAnsweredNow = 0x80000000;
}  // namespace msgflag

struct MessageWindow {
  uint32_t flags;
  int16_t glyph_count;
  uint8_t page_field, palette_field;
  int16_t base_x, base_y;
  int16_t cursor_x, cursor_y;
  int16_t countdown;
  uint8_t interval;
  uint8_t colour;
  uint16_t text_width, text_height;
  int32_t advance;
  int32_t line_height;
  int16_t origin_x, origin_y;
  int16_t line_count;
  uint16_t fade_value;
  int16_t fade_step, fade_frames;
  const uint8_t* group;
  const uint8_t* message_start;
  const uint8_t* read;
  int16_t choice_screen_x, choice_screen_y;
  int16_t choice_x, choice_y;
  uint8_t answer;
  uint8_t default_answer;
  int32_t icon_x, icon_y;
  uint16_t icon_counter;
  int16_t saved_x, saved_y;
  uint8_t saved_flag;
  uint16_t wait_kind;
  uint8_t band_alpha;
  const uint8_t* page_scan_start;
  uint32_t last_flags;
  uint8_t last_answer;
  uint8_t italic;
  // The end of the bank the group lies in: reading stops there as at the end code.
  const uint8_t* limit;
};

// A message bank as installed: its first byte and its end.
struct TextBank {
  const uint8_t* data = nullptr;
  const uint8_t* end = nullptr;
  bool reported = false;  // a bad offset of this bank has been reported
};

struct TextSystem {
  uint32_t busy;
  uint16_t group_size;
  uint16_t group_size2;
  GlyphCell window_cells[kWindowCells];
  GlyphCell print_cells[kPrintCells];
  uint8_t print_queue[kPrintQueueBytes];
  uint8_t splice[kSpliceBytes];
  MessageWindow window_record;
  MessageWindow* window = &window_record;
  const TextureRecord* font_pages[3];
  const TextureRecord* saved_page;
  const uint8_t* kerning;
  TextBank main_bank, saved_bank, secondary_bank;
  uint8_t* queue_write;
  uint16_t colour_r, colour_g, colour_b;
  uint16_t open_group;
  uint16_t message_number;
  uint16_t last_group, last_index;
  uint16_t cursor_cell;
  uint16_t print_cell_count;
  uint16_t splice_string;
  uint32_t default_answer;
  uint8_t window_busy;
  uint8_t language_code;
  uint8_t cursor_cell_taken;
  uint8_t quiet;
  uint16_t end_guard;
  int8_t cursor_bob;
  uint8_t bob_timer;
  uint32_t depth_base;
  uint8_t secondary[kSecondaryBankBytes];
  // The language set-up's metrics: T1-T8, G1-G3, the decide and cancel masks, ...
  SysLanguageSet language;
};
extern TextSystem g_TextSystem;

// --- Set-up and frame.
void moji_init();
void moji_language_init();
// After the tasks: the typewriter step, the message window's glyphs, the print queue.
void moji_frame();
// The language set-up's share for the text system and the menus.
void moji_set_language(const SysLanguageSet& set);

// --- Banks and font pages (banks are console addresses with their sizes).
void moji_set_message_bank(uint32_t data, uint32_t size);
void moji_push_message_bank(uint32_t data, uint32_t size);
void moji_pop_message_bank();
void moji_pop_message_bank_release();
void moji_set_secondary_bank(uint32_t data, uint32_t size);
void moji_set_font_page(const TextureRecord* record, uint32_t kind);
const uint8_t* moji_get_message(uint32_t group, uint32_t index);
const uint8_t* moji_get_message_bank2(uint32_t group, uint32_t index);
const uint8_t* moji_get_group(uint32_t group);
const uint8_t* moji_get_group_unchecked(uint32_t group);
const uint8_t* moji_get_group2_unchecked(uint32_t group);
uint16_t moji_group_count(uint32_t group);
uint16_t moji_group2_count(uint32_t group);

// --- Printing. Each print call returns 0 when nothing was queued.
int32_t moji_print(TextSystem& ts, int32_t x, int32_t y, int32_t colour, int32_t alpha, int32_t w,
                   int32_t h, const char* format, ...);
int32_t moji_print_centred(TextSystem& ts, int32_t x, int32_t y, int32_t colour, int32_t alpha,
                           int32_t w, int32_t h, const char* format, ...);
int32_t moji_print_centred_xy(TextSystem& ts, int32_t x, int32_t y, int32_t colour, int32_t alpha,
                              int32_t w, int32_t h, const char* format, ...);
int32_t moji_print_plain(TextSystem& ts, int32_t x, int32_t y, int32_t w, int32_t h,
                         const char* format, ...);
int32_t moji_print_plain_centred(TextSystem& ts, int32_t x, int32_t y, int32_t w, int32_t h,
                                 const char* format, ...);
int32_t moji_print_centred_21(TextSystem& ts, int32_t x, int32_t y, int32_t colour, int32_t alpha,
                              const char* format, ...);
int32_t moji_print_words(TextSystem& ts, uint32_t position, uint32_t alpha, uint32_t size,
                         const char* format, va_list args);
int32_t moji_text_width(TextSystem& ts, int32_t w, int32_t h, const char* format, ...);
int32_t moji_measure_format(TextSystem& ts, uint32_t size, const char* format, va_list args);
// Writes one record at `at` (at most up to `end`); returns the next record's position, or
// `at` when nothing was queued.
uint8_t* moji_format(TextSystem& ts, uint32_t position, uint32_t alpha, uint32_t size,
                     const char* format, va_list args, uint8_t* at, uint8_t* end);
// Lays one record out into print cells (glyphs past the last cell are dropped); the next
// record.
const uint8_t* moji_print_layout(TextSystem& ts, const uint8_t* record, const uint8_t* end);
// Lays the queue out, empties it and makes the print cells' quads; true when quads were made.
bool moji_draw_print(TextSystem& ts);
bool moji_draw_window_glyphs(TextSystem& ts);
void moji_draw_band(TextSystem& ts);

// --- Message windows.
int32_t moji_msg_start(const uint8_t* group, uint32_t n, uint32_t open_flags);
void moji_window_reset();
void moji_page_reset();
void moji_page_scan();
void moji_typewriter_step();
void moji_type_glyph(int32_t w, int32_t h);
void moji_emit_glyph(uint8_t index, int32_t w, int32_t h);
int32_t moji_msg_open_bank1(int32_t n, uint32_t open_flags, int32_t default_answer,
                            int32_t splice_string);
int32_t moji_msg_open_bank2_group1(int32_t n, uint32_t open_flags, int32_t splice_string,
                                   int32_t default_answer);
uint32_t moji_msg_flags_now();
void moji_set_quiet(uint8_t quiet);
int32_t moji_count_wide_forward(const uint8_t* from);
int32_t moji_count_wide_back(const uint8_t* from);
// Builds the one-message group of message n with the item name spliced in; the group.
const uint8_t* moji_splice_item_name(const uint8_t* group, uint32_t n);
