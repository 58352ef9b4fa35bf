#pragma once
// The options menu's two language layouts: their rows, layout tables and text positions, shared
// by the menu's input and its drawing.
#include <cstdint>

#include "game/menu/layout.h"

inline constexpr int kOptRows = 14;  // rows 0-13; 6-8 are never offered
inline constexpr int kOptArrowPairs = 9;
inline constexpr int kOptHighlightPieces = 12;
inline constexpr int kOptBarPieces = 8;

inline constexpr uint32_t kOptArrowDim = 0x80606060, kOptArrowLit = 0x80b0b0b0;
inline constexpr uint32_t kOptCursorStart = 0x80909090;

struct OptionsLayout {
  bool european = false;
  int8_t left_button = 0, right_button = 0;
  int32_t arrow_pairs = 0;
  int8_t row_arrow[kOptRows] = {};  // the row's arrow pair, -1 for none
  int16_t cursor_y_offset = 0;
  int16_t text_height = 0;
  int16_t label_y[kOptRows] = {};  // 0 for a row the layout lacks
  int16_t arrow_x[2] = {};
  int16_t buttons_y = 0;
  // The layout tables.
  LayoutRowColoured arrows[kOptArrowPairs][2] = {};
  LayoutRowColoured highlight[kOptHighlightPieces] = {};
  LayoutRowColoured cursor = {};
  LayoutRow20 bullets[kOptRows] = {};
  LayoutRow20 bars[kOptRows][kOptBarPieces] = {};
};

// The layout of the European codes (3-7) or of the others.
OptionsLayout& options_layout(bool european);
// The layout the running menu picked.
OptionsLayout& options_current_layout();
void options_pick_layout();

// The row bar's corner of a row.
int16_t options_bar_x(const OptionsLayout& l, int8_t row);
int16_t options_bar_y(const OptionsLayout& l, int8_t row);
// Highlight pieces of a shape on (0 a row, 1 the left button, 2 the right button), the others
// off; all off.
void options_highlight_shape(OptionsLayout& l, int shape);
void options_highlight_off(OptionsLayout& l);
// Places the cursor sprite and the highlight on a row.
void options_place_cursor(OptionsLayout& l, int8_t row);
// Every arrow dim.
void options_arrows_dim(OptionsLayout& l);

// The built-in glyph-code strings (end code 0xFF): the name of resolution entry i, and the
// labels of rows 3-5, for the current language.
const uint8_t* options_resolution_name(uint32_t index);
const uint8_t* options_row_label(int8_t row);
