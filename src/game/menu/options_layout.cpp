/*
 * Works out where the options menu's rows, bars, bullets, arrows, highlight and cursor go, in a
 * European and another arrangement. Both are built together on first use from tables of text
 * heights, and one of them is then the current layout. That layout is shared, changeable state:
 * input code moves the cursor, switches highlight shapes and lights arrows in it, and drawing code
 * reads the result. Changes stay until something sets them again, so a caller must reset what it
 * no longer wants shown.
 */
#include "game/menu/options_layout.h"

#include "game/menu/options_menu.h"

namespace {

constexpr uint16_t kDepthBars = 0xfff8, kDepthBullets = 0xfff9, kDepthHighlight = 0xfffa,
                   kDepthCursor = 0xfffb, kDepthArrows = 0xfffb;
constexpr int16_t kRowBarX = 32, kRightButtonBarX = 264;
constexpr int16_t kButtonBulletY = 335;
constexpr int16_t kBulletSize[2] = {17, 19};
constexpr int16_t kArrowSize[2] = {18, 21};
constexpr int16_t kRowBarPiece = 56, kButtonBarPiece = 25;
// Four pieces make a highlight: 4 * 112 = 448 pixels for a row and 4 * 50 = 200 for a button.
constexpr int16_t kRowHighlightPiece = 112, kButtonHighlightPiece = 50;
constexpr int kShapePieces = 4;

// Texture rectangles of the pieces in the options pictures.
constexpr int16_t kBarV = 64, kHighlightV = 96, kBulletDimU = 0, kBulletBrightU = 32,
                  kBulletV = 128, kArrowLeftU = 64, kArrowRightU = 96, kArrowV = 128;

bool button(const OptionsLayout& l, int8_t row) {
  return row == l.left_button || row == l.right_button;
}

// Gives 22 for the European text height of 18 and 25 for the other's 21.
int16_t bar_height(const OptionsLayout& l) { return int16_t(l.text_height + 4); }

LayoutRow20 piece(int16_t x, int16_t y, int16_t u, int16_t v, int16_t w, int16_t h,
                  uint16_t depth) {
  LayoutRow20 r{};
  r.active = 1;
  r.depth = depth;
  r.x = uint16_t(x);
  r.y = y;
  r.u = u;
  r.v = v;
  r.width = uint16_t(w);
  r.height = uint16_t(h);
  return r;
}

// Copies the plain row field by field, as the two row types are separate and the coloured one
// carries a colour as well.
LayoutRowColoured coloured(const LayoutRow20& p, uint32_t colour) {
  LayoutRowColoured c{};
  c.active = p.active;
  c.depth = p.depth;
  c.x = p.x;
  c.y = p.y;
  c.u = p.u;
  c.v = p.v;
  c.width = p.width;
  c.height = p.height;
  c.colour = colour;
  return c;
}

void build(OptionsLayout& l, bool european) {
  // A height of 0 means the layout has no such row, and build makes no pieces for it.
  static constexpr int16_t kEuropeanY[kOptRows] = {59, 82, 105, 128, 151, 174, 0,
                                                   0,  0,  266, 289, 312, 335, 335};
  static constexpr int16_t kOtherY[kOptRows] = {63, 93, 123, 153, 183, 213, 0,
                                                0,  0,  333, 333, 0,   0,   0};
  // These fields must be set before the loops below, because button, bar_height, options_bar_x and
  // options_bar_y read them.
  l.european = european;
  l.left_button = european ? 12 : 9;
  l.right_button = european ? 13 : 10;
  l.arrow_pairs = european ? 9 : 6;
  l.cursor_y_offset = european ? 2 : 4;
  l.text_height = european ? 18 : 21;
  l.buttons_y = european ? 335 : 333;
  l.arrow_x[0] = european ? 280 : 290;
  l.arrow_x[1] = european ? 444 : 454;
  for (int row = 0; row < kOptRows; ++row) {
    l.label_y[row] = european ? kEuropeanY[row] : kOtherY[row];
    l.row_arrow[row] = -1;
  }
  // Switch rows 9 to 11 use pairs 6 to 8, which keeps the arrow pairs in one unbroken run despite
  // the gap in row numbers.
  static constexpr int8_t kEuropeanArrows[kOptRows] = {0,  1,  2, 3, 4, 5,  -1,
                                                       -1, -1, 6, 7, 8, -1, -1};
  for (int row = 0; row < kOptRows; ++row)
    l.row_arrow[row] = european ? kEuropeanArrows[row] : (row < 6 ? int8_t(row) : int8_t(-1));

  // The other layout ends with its right button, row 10.
  const int rows = european ? kOptRows : 11;
  for (int8_t row = 0; row < rows; ++row) {
    if (l.label_y[row] == 0) continue;
    // European row 1 has its text at 82, so the bar starts at 82 - 2 = 80 and the bullet, which
    // adds the offset back, sits at 82.
    const int16_t x = options_bar_x(l, row), y = options_bar_y(l, row);
    const int16_t w = button(l, row) ? kButtonBarPiece : kRowBarPiece;
    for (int i = 0; i < kOptBarPieces; ++i)
      l.bars[row][i] =
          piece(int16_t(x + i * w), y, int16_t(i * 8), kBarV, w, bar_height(l), kDepthBars);
    const int16_t bullet_y = button(l, row) ? kButtonBulletY : int16_t(y + l.cursor_y_offset);
    l.bullets[row] = piece(int16_t(x + 7), bullet_y, kBulletDimU, kBulletV, kBulletSize[0],
                           kBulletSize[1], kDepthBullets);
    const int8_t pair = l.row_arrow[row];
    if (pair < 0) continue;
    for (int side = 0; side < 2; ++side)
      l.arrows[pair][side] = coloured(piece(l.arrow_x[side], int16_t(y + l.cursor_y_offset - 1),
                                            side ? kArrowRightU : kArrowLeftU, kArrowV,
                                            kArrowSize[0], kArrowSize[1], kDepthArrows),
                                      kOptArrowDim);
  }
  // Shape 0 spans a row, 1 the left button and 2 the right button. Each takes four places in a row
  // of l.highlight, the grouping options_highlight_shape relies on.
  for (int shape = 0; shape < 3; ++shape) {
    const int16_t x = shape == 2 ? kRightButtonBarX : kRowBarX;
    const int16_t w = shape == 0 ? kRowHighlightPiece : kButtonHighlightPiece;
    for (int i = 0; i < kShapePieces; ++i) {
      LayoutRowColoured p = coloured(piece(int16_t(x + i * w), 0, int16_t(i * 16), kHighlightV, w,
                                           int16_t(bar_height(l) + 2), kDepthHighlight),
                                     kOptCursorStart);
      // Pieces start hidden at height 0 until a shape is chosen and the cursor placed.
      p.active = 0;
      l.highlight[shape * kShapePieces + i] = p;
    }
  }
  l.cursor =
      coloured(piece(0, 0, kBulletBrightU, kBulletV, kBulletSize[0], kBulletSize[1], kDepthCursor),
               kOptCursorStart);
}

struct Layouts {
  OptionsLayout european, other;
  Layouts() {
    build(european, true);
    build(other, false);
  }
};

Layouts& layouts() {
  static Layouts l;
  return l;
}

// Points into the static layouts and owns nothing; null until a layout is first picked.
OptionsLayout* g_current = nullptr;

}  // namespace

OptionsLayout& options_layout(bool european) {
  return european ? layouts().european : layouts().other;
}

// The region is read here and not on later lookups, so a change of region needs another call to
// take effect.
void options_pick_layout() { g_current = &options_layout(options_european()); }

OptionsLayout& options_current_layout() {
  // Picking on demand means callers get a valid layout even before options_pick_layout has run.
  if (!g_current) options_pick_layout();
  return *g_current;
}

int8_t options_left_button() { return options_current_layout().left_button; }
int8_t options_right_button() { return options_current_layout().right_button; }

int16_t options_bar_x(const OptionsLayout& l, int8_t row) {
  return row == l.right_button ? kRightButtonBarX : kRowBarX;
}

int16_t options_bar_y(const OptionsLayout& l, int8_t row) {
  // A row outside the table gives 0 instead of reading past label_y.
  if (row < 0 || row >= kOptRows) return 0;
  return int16_t(l.label_y[row] - l.cursor_y_offset);
}

void options_highlight_off(OptionsLayout& l) {
  for (LayoutRowColoured& p : l.highlight) p.active = 0;
}

void options_highlight_shape(OptionsLayout& l, int shape) {
  // Integer division finds the piece's group: for shape 1, pieces 4 to 7 become active and the
  // others go dark.
  for (int i = 0; i < kOptHighlightPieces; ++i) l.highlight[i].active = i / kShapePieces == shape;
}

void options_place_cursor(OptionsLayout& l, int8_t row) {
  const int16_t y = options_bar_y(l, row);
  l.cursor.x = uint16_t(options_bar_x(l, row) + 7);
  l.cursor.y = int16_t(y + l.cursor_y_offset);
  // Hidden shapes move too, so a later change of shape is already at the right height. One pixel
  // up, with a height 2 over the bar's, leaves a pixel showing above and below.
  for (LayoutRowColoured& p : l.highlight) p.y = int16_t(y - 1);
}

// Covers the pairs of every row, so a caller can light the current one afterwards without knowing
// which was lit before.
void options_arrows_dim(OptionsLayout& l) {
  for (auto& pair : l.arrows)
    for (LayoutRowColoured& a : pair) a.colour = kOptArrowDim;
}
