#pragma once
// What the message window's files share.
#include <cstdint>
#include <utility>

#include "game/menu/text_internal.h"

namespace moji {

// What a code's handler tells the typing step.
enum class Result { kStop, kGoOn, kGoOnFast };

// Runs escape e at the window's read position.
Result moji_escape(uint8_t e);
// Starts message n of the window's group (its read position, countdown 1).
void moji_start_message(uint32_t n);
// Places the question cursor or a wait icon in the page's cursor cell.
void place_cursor_cell(uint8_t glyph_wide, uint8_t glyph_latin, int32_t cx, int32_t cy);

}  // namespace moji
