/*
 * Turns 2D draw requests into GS primitive records in the frame arena and links them into buckets
 * of the overlay list. Sprite requests pass through make_sprite, which converts pixels to GS
 * units, and sprite_record, which writes the packet; queue or queue_alpha_test then inserts it. A
 * full arena makes a request return null. The fades share g_fade: a hold call queues a partial
 * cover and stores the step that the later release hands to a hook.
 */
#include "class/c_draw2d.h"

#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "diag/dbg_output.h"
#include "emu/gs/gs_registers.h"
#include "emu/memory/console_memory.h"

namespace {
constexpr const char* kModule = "class\\c_draw2d";
constexpr int kLineBadFadeSteps = 118;
constexpr uint32_t kSpritePrim = 0x116;  // sprite, textured, UV
constexpr uint32_t kFillPrim = 0x46;     // sprite, blended
constexpr uint32_t kAbe = 0x40;
constexpr uint32_t kBucketSprite = 3, kBucketFill = 5, kBucketRect = 6;
constexpr uint32_t kStateHoldReleased = 0x40000000;

// reported latches after the first bad step count, so the error is raised once per run; step
// outlives the hold because release reads it.
struct FadeState {
  uint32_t step = 0;
  bool active = false;
  bool reported = false;
};
FadeState g_fade;

void put32(uint8_t* r, int at, uint32_t v) { std::memcpy(r + at, &v, 4); }
void put16(uint8_t* r, int at, uint16_t v) { std::memcpy(r + at, &v, 2); }

// Packs x into bits 0-15, y into bits 16-31 and z into the upper half. The masks keep a coordinate
// that wrapped below zero out of its neighbour's bits.
uint64_t xyz(uint32_t x, uint32_t y, uint32_t z) {
  return (x & 0xffff) | (y & 0xffff) << 16 | uint64_t(z) << 32;
}

struct Sprite {
  uint32_t gs_x, gs_y, z;
  uint32_t width, height;  // the record's fields (GS units)
  uint32_t uv1, uv2;
  uint32_t colour, alpha;
  const TextureRecord* textures;
  uint32_t texture, palette, extra;
};

// u is masked because a negative one would otherwise fill v's half; v needs no mask, as its upper
// bits leave in the shift.
uint32_t uv(int32_t u, int32_t v) { return (uint32_t(u) & 0xffff) | uint32_t(v) << 16; }

// Fills a kind-8 record with the sprite's blending rule; null when the arena is full.
uint8_t* sprite_record(const Sprite& s) {
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(48));
  if (!r) return nullptr;
  std::memset(r, 0, 48);
  uint32_t prim = kSpritePrim, alpha_byte = 0, fix = 0;
  if (s.alpha < 128) {
    prim |= kAbe;
    alpha_byte = 0x64;
    fix = s.alpha;
  } else if (s.alpha == 255) {
    prim |= kAbe;
    alpha_byte = 0x44;
  }
  put32(r, 4, prim_control(8, 5, alpha_byte, prim) | s.extra);
  put32(r, 8, s.colour);
  // The fixed blend weight has its own byte, apart from the colour's alpha at byte 11, and stays 0
  // unless alpha is below 128.
  r[15] = uint8_t(fix);
  put32(r, 16, emu::to_addr(s.textures));
  put16(r, 20, uint16_t(s.texture));
  put16(r, 22, uint16_t(s.palette));
  put32(r, 24, s.uv1);
  put32(r, 28, s.uv2);
  uint64_t p = xyz(s.gs_x, s.gs_y, s.z);
  std::memcpy(r + 32, &p, 8);
  put16(r, 40, uint16_t(s.width));
  put16(r, 42, uint16_t(s.height));
  return r;
}

Sprite make_sprite(int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h, uint32_t colour,
                   const TextureRecord* textures, uint32_t texture, uint32_t palette, int32_t u,
                   int32_t v, int32_t tw, int32_t th, uint32_t extra) {
  // Sixteen GS units make a pixel across and eight a half line, so x = 256, y = 224 lands on
  // 0x8000, 0x8000. The second texture corner goes one texel past the size: u = 0 with tw = 32
  // gives 33 * 16 = 528.
  return Sprite{uint32_t(0x7000 + 16 * x),
                uint32_t(0x7900 + 8 * y),
                z,
                uint32_t(w * 16),
                uint32_t(h * 16),
                uv(u * 16, v * 16),
                uv((u + tw + 1) * 16, (v + th + 1) * 16),
                colour,
                colour >> 24,
                textures,
                texture,
                palette,
                extra};
}

void* queue(const Sprite& s, uint32_t bucket) {
  uint8_t* r = sprite_record(s);
  if (r) prim_list_insert(&g_PrimLists[kPrimListOverlay], r, bucket);
  return r;
}

uint8_t* test_record(uint8_t* at, uint64_t value) {
  std::memset(at, 0, 16);
  put32(at, 4, prim_control(1, 2, 0, gsreg::kTest_1));
  std::memcpy(at + 8, &value, 8);
  return at;
}

void* queue_alpha_test(const Sprite& s) {
  uint8_t* sprite = sprite_record(s);
  if (!sprite) return nullptr;
  // The sprite is not yet in the list, so failing here queues nothing rather than a sprite without
  // its test writes.
  auto* tests = static_cast<uint8_t*>(sys_packet_alloc(32));
  if (!tests) return nullptr;
  PrimList* list = &g_PrimLists[kPrimListOverlay];
  // A bucket draws its last insertion first.
  prim_list_insert(list, test_record(tests + 16, 0x517fd), kBucketSprite);
  prim_list_insert(list, sprite, kBucketSprite);
  // Inserted last, so it takes effect first: the 0x5040b test applies to the sprite, and 0x517fd,
  // inserted first, follows it. All three must share one bucket for this order to hold.
  prim_list_insert(list, test_record(tests, 0x5040b), kBucketSprite);
  return sprite;
}

int32_t fade_steps(int32_t n) {
  if (n >= 1) return n;
  if (!g_fade.reported) {
    DbgReportErrorAndBreak(kModule, kLineBadFadeSteps);
    g_fade.reported = true;
  }
  // A count of 1 keeps the divisions in hold defined and gives a single full step, with alpha 128.
  return 1;
}

void hold(int32_t n, uint32_t level) {
  n = fade_steps(n);
  g_System.screen_hold = 1;
  // The step kept for release is on a 256 scale and the fill's alpha on a 128 scale: n = 16 gives
  // 16 and 8.
  g_fade.step = uint32_t(256 / n);
  draw2d_fill_screen(level, level, level, uint32_t(128 / n), 0xfffe);
  g_fade.active = true;
}

void release(uint32_t level) {
  g_System.state_a |= kStateHoldReleased;
  g_fade.active = false;
  // The hook is optional; without one, release still raises the state flag and ends the hold.
  if (auto* hold_fill = sys_game_hooks().fade_hold)
    hold_fill(level, level, level, g_fade.step & 0xff);
}
}  // namespace

void* draw2d_sprite(int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h, uint32_t colour,
                    const TextureRecord* textures, uint32_t texture, uint32_t palette, int32_t u,
                    int32_t v, uint32_t extra_flags) {
  return draw2d_sprite_in(kBucketSprite, x, y, z, w, h, colour, textures, texture, palette, u, v,
                          extra_flags);
}

void* draw2d_sprite_in(uint32_t bucket, int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h,
                       uint32_t colour, const TextureRecord* textures, uint32_t texture,
                       uint32_t palette, int32_t u, int32_t v, uint32_t extra_flags) {
  return queue(
      make_sprite(x, y, z, w, h, colour, textures, texture, palette, u, v, w, h, extra_flags),
      bucket);
}

void* draw2d_sprite_scaled(int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h, uint32_t colour,
                           const TextureRecord* textures, uint32_t texture, uint32_t palette,
                           int32_t u, int32_t v, int32_t texture_w, int32_t texture_h,
                           uint32_t extra_flags) {
  return queue(make_sprite(x, y, z, w, h, colour, textures, texture, palette, u, v, texture_w,
                           texture_h, extra_flags),
               kBucketSprite);
}

void* draw2d_sprite_fixed(int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h, uint32_t colour,
                          const TextureRecord* textures, uint32_t texture, uint32_t palette,
                          int32_t u, int32_t v, uint32_t extra_flags) {
  Sprite s =
      make_sprite(0, 0, z, w, h, colour, textures, texture, palette, u, v, w, h, extra_flags);
  // The zero position given to make_sprite is replaced here: x and y are added unscaled, so x = 8
  // moves half a pixel, while w and h remain in pixels.
  s.gs_x = uint32_t(0x7000 + x);
  s.gs_y = uint32_t(0x7900 + y);
  return queue(s, kBucketSprite);
}

void* draw2d_sprite_alpha_test(int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h,
                               uint32_t colour, const TextureRecord* textures, uint32_t texture,
                               uint32_t palette, int32_t u, int32_t v, uint32_t extra_flags) {
  return queue_alpha_test(
      make_sprite(x, y, z, w, h, colour, textures, texture, palette, u, v, w, h, extra_flags));
}

void* draw2d_sprite_scaled_alpha_test(int32_t x, int32_t y, uint32_t z, int32_t w, int32_t h,
                                      uint32_t colour, const TextureRecord* textures,
                                      uint32_t texture, uint32_t palette, int32_t u, int32_t v,
                                      int32_t texture_w, int32_t texture_h, uint32_t extra_flags) {
  return queue_alpha_test(make_sprite(x, y, z, w, h, colour, textures, texture, palette, u, v,
                                      texture_w, texture_h, extra_flags));
}

void* draw2d_sprite_rect(int32_t x, int32_t y, uint32_t alpha, const TextureRecord* textures,
                         const SpriteRect* rect) {
  if (!rect) return nullptr;
  int32_t u = rect->u, v = rect->v, tw = rect->texture_w, th = rect->texture_h;
  Sprite s = make_sprite(x, y, rect->z, rect->width, rect->height, rect->colour, textures,
                         rect->texture, rect->palette, 0, 0, 0, 0, 0);
  // A flip swaps both corners, giving the image half a turn, and shifts them by one texel: u = 32,
  // tw = 16 runs from 752 down to 496 instead of 512 up to 768.
  if (rect->flip) {
    s.uv1 = uv((u + tw - 1) * 16, (v + th - 1) * 16);
    s.uv2 = uv((u - 1) * 16, (v - 1) * 16);
  } else {
    s.uv1 = uv(u * 16, v * 16);
    s.uv2 = uv((u + tw) * 16, (v + th) * 16);
  }
  // Replaces the alpha taken from the rectangle's colour before queue picks the blending rule; the
  // colour word itself is unchanged.
  s.alpha = alpha;
  return queue(s, kBucketRect);
}

void* draw2d_fill_screen(uint32_t r, uint32_t g, uint32_t b, uint32_t alpha, uint32_t z) {
  auto* rec = static_cast<uint8_t*>(sys_packet_alloc(32));
  if (!rec) return nullptr;
  std::memset(rec, 0, 32);
  put32(rec, 4, prim_control(6, 3, 0x64, kFillPrim));
  // Components must be 0-255, since a larger one would carry into the next byte.
  put32(rec, 8, r + 256 * g + 65536 * b);
  rec[15] = uint8_t(alpha);
  uint64_t p = xyz(0x7000, 0x7900, z);
  std::memcpy(rec + 16, &p, 8);
  put16(rec, 24, 512 * 16);
  put16(rec, 26, 448 * 16);  // y in half lines
  prim_list_insert(&g_PrimLists[kPrimListOverlay], rec, kBucketFill);
  return rec;
}

void fade_hold_black(int32_t n) { hold(n, 0); }
void fade_hold_white(int32_t n) { hold(n, 255); }
void fade_release_black() { release(0); }
void fade_release_white() { release(255); }
bool fade_hold_active() { return g_fade.active; }
