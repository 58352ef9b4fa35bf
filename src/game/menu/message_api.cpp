// The window and print services the rest of the game calls (menu_services.h). They are alone in
// this file so that a test program can put its own scripted window in their place.
#include <cstdarg>

#include "game/menu/menu_services.h"
#include "game/menu/message_open.h"
#include "game/menu/text_system.h"

// The unnamed third argument is ignored. A running window is replaced, and the result is 0 when
// the window starts or 0xff when the message is missing. A negative number turns into a huge
// unsigned one and fails the same range test.
int32_t moji_msg_open(int32_t message, uint32_t window_flags, uint32_t, int32_t param) {
  return moji::open_main_group0(uint32_t(message), window_flags, param);
}

// Here success is 1 and refusal 0, the reverse of moji_msg_open. The 3 is a count of groups, so
// the message comes from group index 2.
int32_t moji_msg_open_bank2(int32_t message, uint32_t window_flags, int32_t text_id,
                            int32_t param) {
  return moji::open_secondary(3, uint32_t(message), window_flags, text_id, param);
}

// The argument arrives as close_window's clear: zero keeps some flag bits, nonzero wipes them.
void moji_msg_close(int32_t keep) { moji::close_window(keep); }
int32_t moji_msg_active() { return int32_t(g_TextSystem.busy); }
int32_t moji_msg_choice_now() { return moji::choice_now(); }
int32_t moji_msg_choice() { return moji::choice_last(); }
uint32_t moji_msg_flags() { return g_TextSystem.window->last_flags; }
uint8_t moji_quiet() { return g_TextSystem.quiet; }

void moji_print(const char* text, int32_t x, int32_t y, int32_t style, uint32_t colour,
                int32_t cell, ...) {
  va_list args;
  va_start(args, cell);
  // The height travels as the first variadic argument, so callers must pass it before the format's
  // own values.
  const int32_t height = va_arg(args, int32_t);
  // Coordinates are cut to 12 bits. For example x 100, y 50, style 1 pack to 0x01032064.
  const uint32_t position =
      (uint32_t(x) & 0xfff) | (uint32_t(y) & 0xfff) << 12 | (uint32_t(style) & 15) << 24;
  const uint32_t size = (uint32_t(cell) & 0xff) | (uint32_t(height) & 0xff) << 8;
  moji_print_words(g_TextSystem, position, (colour & 0xff) + 0x100, size, text, args);
  va_end(args);
}

void moji_print_prop_alt(const char* text, int32_t x, int32_t y, int32_t style, uint32_t colour,
                         int32_t cell, ...) {
  // The text goes through "%s", so a percent sign in it is not read as a format.
  moji_print(g_TextSystem, x, y, style, int32_t(colour >> 24), cell, cell, "%s",
             reinterpret_cast<const uint8_t*>(text));
}
