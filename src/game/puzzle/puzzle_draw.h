#pragma once
// The drawing that every puzzle family shares: sprites of a family's table as 2D-list sprite
// records of ordering-table layer 12, the dimmed screen bands, and the tile objects' question.
#include <cstdint>

// 24 bytes; each family keeps a table of them in its data, indexed by sprite number.
struct PuzzleSprite {
  uint8_t kind;  // kPuzzleSpritePlain or kPuzzleSpriteTurned; any other kind is not drawn
  uint8_t unused0;
  uint16_t texture;  // first texture word of the primitive
  uint8_t blend;     // non-zero: alpha-blended
  uint8_t unused1;
  uint16_t x, y;   // on the 512 x 448 screen
  uint16_t depth;  // also the bucket of the 2D list
  uint16_t u, v;
  uint16_t width, height;
  uint8_t r, g, b, alpha;
};
static_assert(sizeof(PuzzleSprite) == 24);

inline constexpr uint8_t kPuzzleSpritePlain = 8;
inline constexpr uint8_t kPuzzleSpriteTurned = 17;

// Sprite n of the table moved by (dx, dy), `word` as the primitive's second texture word. Only
// a plain sprite is drawn; nothing when the frame's packet memory is exhausted.
void puzzle_sprite_draw(const PuzzleSprite* table, int32_t n, uint16_t word, int32_t dx,
                        int32_t dy);
// As puzzle_sprite_draw, drawn w x h on screen (a value below 0 keeps the sprite's own); the
// texture rectangle stays the sprite's, so the sprite is stretched.
void puzzle_sprite_draw_sized(const PuzzleSprite* table, int32_t n, uint16_t word, int32_t dx,
                              int32_t dy, int32_t w, int32_t h);
// As puzzle_sprite_draw at the absolute place (x + dx, y + dy).
void puzzle_sprite_draw_at(const PuzzleSprite* table, int32_t n, uint16_t word, int32_t x,
                           int32_t y, int32_t dx, int32_t dy);
// A turned sprite (kind 17) with its top-left corner at (x, y), its four corners turned by the
// 12-bit angle about its centre.
void puzzle_sprite_draw_turned(const PuzzleSprite* table, int32_t n, uint16_t word, int32_t x,
                               int32_t y, int32_t angle);

// A black rectangle of that alpha over the upper band (0, 0)-(512, 137) or, when lower is
// non-zero, the lower band (0, 137)-(512, 448).
void puzzle_dim_band(int32_t lower, uint32_t alpha);

// For the number tiles: the selected slot (first, then second) whose tile holds the value, else
// -1.
int32_t puzzle_swap_slot_of(int32_t value);
