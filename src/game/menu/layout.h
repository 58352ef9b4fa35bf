#pragma once
// Layout tables: fixed arrays of 2D sprite rows, each one textured sprite of a texture set, that
// the screens switch on and off and hand whole to one of five drawing routines each frame.
#include <cstdint>

// 20 bytes: width and height serve the screen and the texture.
struct LayoutRow20 {
  uint8_t active;
  uint8_t spare;
  uint16_t depth;
  uint16_t x;
  int16_t y;
  int16_t u;
  int16_t v;
  uint16_t width;
  uint16_t height;
  uint16_t select2;
  uint16_t select1;
};
static_assert(sizeof(LayoutRow20) == 20);

// 24 bytes: a scaled sprite.
struct LayoutRow {
  uint8_t active;
  uint8_t spare;
  uint16_t depth;
  uint16_t x;
  int16_t y;
  int16_t u;
  int16_t v;
  int16_t width;
  int16_t height;
  uint16_t texture_width;
  uint16_t texture_height;
  uint16_t select2;
  uint16_t select1;
};
static_assert(sizeof(LayoutRow) == 24);

// 24 bytes: the texture rectangle by its first and last texels.
struct LayoutRowRect {
  uint8_t active;
  uint8_t spare;
  uint16_t depth;
  uint16_t x;
  int16_t y;
  int16_t u0;
  int16_t v0;
  int16_t u1;
  int16_t v1;
  uint16_t width;
  uint16_t height;
  uint16_t select2;
  uint16_t select1;
};
static_assert(sizeof(LayoutRowRect) == 24);

// 24 bytes: LayoutRow20 with its own colour (alpha in the top byte, 128 full).
struct LayoutRowColoured {
  uint8_t active;
  uint8_t spare;
  uint16_t depth;
  uint16_t x;
  int16_t y;
  int16_t u;
  int16_t v;
  uint16_t width;
  uint16_t height;
  uint16_t select2;
  uint16_t select1;
  uint32_t colour;
};
static_assert(sizeof(LayoutRowColoured) == 24);

// 28 bytes: LayoutRow with its own colour.
struct LayoutRowColouredScaled {
  uint8_t active;
  uint8_t spare;
  uint16_t depth;
  uint16_t x;
  int16_t y;
  int16_t u;
  int16_t v;
  int16_t width;
  int16_t height;
  uint16_t texture_width;
  uint16_t texture_height;
  uint16_t select2;
  uint16_t select1;
  uint32_t colour;
};
static_assert(sizeof(LayoutRowColouredScaled) == 28);

// Each takes the texture set's record (a console address), a row count (its low byte) and the
// first row, and draws every active row as one sprite; count x 48 bytes of the frame's packet
// arena are taken whatever the rows, and nothing is drawn when they cannot be. A depth of 0
// draws at each row's depth into the depth-sorted list, any other depth at that depth into the
// 2D list.
void layout_draw_sprites20(uint32_t texture, int32_t count, const LayoutRow20* rows,
                           uint32_t colour, uint32_t depth);
void layout_draw_sprites(uint32_t texture, int32_t count, const LayoutRow* rows, uint32_t colour,
                         uint32_t depth);
void layout_draw_sprites_rect(uint32_t texture, int32_t count, const LayoutRowRect* rows,
                              uint32_t colour, uint32_t depth);
// The rows' own colours at their own depths; a nonzero alpha takes the colours' alpha's place.
void layout_draw_sprites_coloured(uint32_t texture, int32_t count, const LayoutRowColoured* rows,
                                  uint32_t alpha);
void layout_draw_sprites_coloured_scaled(uint32_t texture, int32_t count,
                                         const LayoutRowColouredScaled* rows, uint32_t alpha);
