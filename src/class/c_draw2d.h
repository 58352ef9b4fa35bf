#pragma once
// 2D draw requests: each fills a primitive record in the frame arena and inserts it into the
// 2D overlay list. x runs 0-511 and y 0-447 (half lines) over the 512 x 224 GS screen.
#include <cstdint>

struct TextureRecord;

// Sprite requests return the record, or null when the frame arena is full. Alpha (bits 24-31
// of the colour) below 128 blends with that fixed alpha, 255 by the texture's own alpha, and
// 128-254 draws opaque.
void* draw2d_sprite(int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h, uint32_t colour,
                    const TextureRecord* textures, uint32_t texture, uint32_t palette, int32_t u,
                    int32_t v, uint32_t extra_flags);
void* draw2d_sprite_scaled(int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h, uint32_t colour,
                           const TextureRecord* textures, uint32_t texture, uint32_t palette,
                           int32_t u, int32_t v, int32_t texture_w, int32_t texture_h,
                           uint32_t extra_flags);
// The same into bucket 0-7 of the 2D overlay list (the plain form takes bucket 3).
void* draw2d_sprite_in(uint32_t bucket, int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h,
                       uint32_t colour, const TextureRecord* textures, uint32_t texture,
                       uint32_t palette, int32_t u, int32_t v, uint32_t extra_flags = 0);
// x and y already in GS units from the screen's corner.
void* draw2d_sprite_fixed(int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h, uint32_t colour,
                          const TextureRecord* textures, uint32_t texture, uint32_t palette,
                          int32_t u, int32_t v, uint32_t extra_flags);
// As the plain forms, between TEST_1 writes that switch the alpha test on and back off.
void* draw2d_sprite_alpha_test(int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h,
                               uint32_t colour, const TextureRecord* textures, uint32_t texture,
                               uint32_t palette, int32_t u, int32_t v, uint32_t extra_flags);
void* draw2d_sprite_scaled_alpha_test(int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h,
                                      uint32_t colour, const TextureRecord* textures,
                                      uint32_t texture, uint32_t palette, int32_t u, int32_t v,
                                      int32_t texture_w, int32_t texture_h, uint32_t extra_flags);

// A sprite-rectangle record as the menus keep them.
struct SpriteRect {
  uint8_t texture;
  uint8_t palette;
  uint8_t flip;
  uint8_t pad;
  uint16_t width, height;
  uint16_t u, v;
  uint16_t texture_w, texture_h;
  uint32_t z;
  uint32_t colour;
};
static_assert(sizeof(SpriteRect) == 24);
void* draw2d_sprite_rect(int32_t x, int32_t y, uint32_t alpha, const TextureRecord* textures,
                         const SpriteRect* rect);

// A fill of the whole screen blended with the fixed alpha.
void* draw2d_fill_screen(uint32_t r, uint32_t g, uint32_t b, uint32_t alpha, uint32_t z);

// Fades around sub-screens: the screen is held (not cleared) and covered step by step.
void fade_hold_black(int32_t n);
void fade_hold_white(int32_t n);
void fade_release_black();
void fade_release_white();
bool fade_hold_active();
