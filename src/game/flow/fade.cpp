#include "game/flow/fade.h"

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"

namespace {

constexpr uint32_t kFadeTag = 0x80000000u;
constexpr uint32_t kFadePrim = 0x181b2046u;
constexpr uint32_t kFadeCorner = 0x79007000u;
constexpr uint32_t kFadeSize = 0x1c002000u;
constexpr uint32_t kFadeDepthDefault = 0xfffd;
constexpr uint32_t kFadeBucket = 7;
constexpr uint32_t kOpaque = 128;
constexpr uint32_t kWhiteKey = 0xa0;

ScreenFade* g_fade = nullptr;
uint32_t g_fade_generation = 0;  // of the static region the record was carved in

// The record, while the static region it was carved in holds it: once the region is emptied its
// memory goes to other records, and the fade has none until fade_init carves it again.
ScreenFade* live() {
  return g_fade && g_fade_generation == emu::console_static_generation() ? g_fade : nullptr;
}

uint32_t colour_word(uint32_t r, uint32_t g, uint32_t b) {
  return 0x80000000u | (b & 0xff) << 16 | (g & 0xff) << 8 | (r & 0xff);
}

void set_depth(ScreenFade* f, uint32_t depth) {
  for (FadePacket& p : f->packets) p.depth0 = p.depth1 = depth;
}

void start(uint32_t direction, uint32_t frames, uint32_t r, uint32_t g, uint32_t b, int32_t depth) {
  ScreenFade* f = live();
  if (!f) return;
  if (r == kWhiteKey && g == kWhiteKey && b == kWhiteKey) r = g = b = 0xff;
  f->direction = direction;
  f->colour = colour_word(r, g, b);
  f->duration = f->frames_left = frames & 0xffff;
  f->hold_alpha = 0;
  f->pause = 0;
  set_depth(f, depth < 0 ? kFadeDepthDefault : 0xffffu - uint32_t(depth));
}

// This frame's alpha of the fill; 0 draws nothing.
uint32_t step_alpha(ScreenFade* f) {
  if (f->hold_alpha) return f->hold_alpha;
  if (!f->pause && f->frames_left > 0) --f->frames_left;
  if (f->direction == kFadeDirOut)
    return f->duration == 0 ? kOpaque : kOpaque - f->frames_left * kOpaque / f->duration;
  return f->duration == 0 ? 0 : f->frames_left * kOpaque / f->duration;
}

}  // namespace

ScreenFade* screen_fade() { return live(); }

void fade_init() {
  // An emptied static region (a fresh start) needs the record carved again.
  if (!g_fade || g_fade_generation != emu::console_static_generation()) {
    g_fade = emu::console_static<ScreenFade>(1);
    g_fade_generation = emu::console_static_generation();
  }
  ScreenFade* f = g_fade;
  if (!f) return;
  for (FadePacket& p : f->packets) p = {kFadeTag, kFadePrim, 0, 0, kFadeCorner, 0, kFadeSize, 0};
  set_depth(f, kFadeDepthDefault);
  f->colour = 0x80000000u;
  f->direction = f->frames_left = f->duration = f->hold_alpha = f->pause = 0;
}

void fade_draw() {
  ScreenFade* f = live();
  if (!f) return;
  const uint32_t alpha = step_alpha(f) & 0xff;
  if (alpha == 0) return;
  FadePacket& p = f->packets[g_System.buffer_index & 1];
  p.colour = (f->colour & 0xffffff) | alpha << 24;
  // The fill blends by the FIX value, so that is where the alpha has to reach the GS.
  p.spare = alpha << 24;
  prim_list_insert(&g_PrimLists[kPrimListOverlay], &p, kFadeBucket);
}

void fade_in(uint32_t frames, uint32_t r, uint32_t g, uint32_t b, int32_t depth) {
  start(kFadeDirIn, frames, r, g, b, depth);
}
void fade_out(uint32_t frames, uint32_t r, uint32_t g, uint32_t b, int32_t depth) {
  start(kFadeDirOut, frames, r, g, b, depth);
}

void fade_hold(uint32_t r, uint32_t g, uint32_t b, uint32_t alpha) {
  ScreenFade* f = live();
  if (!f) return;
  f->pause = 0;
  if (alpha == 0) return;
  f->colour = colour_word(r, g, b);
  f->hold_alpha = alpha;
  f->duration = f->frames_left = 0;
  set_depth(f, kFadeDepthDefault);
}

uint32_t fade_frames_left() {
  const ScreenFade* f = live();
  return f ? f->frames_left : 0;
}
uint32_t fade_busy() {
  const ScreenFade* f = live();
  return f ? f->frames_left | f->direction : 0;
}
