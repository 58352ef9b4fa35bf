// Lens flares and screen flashes (kinds 0 and 1) and their draw: screen-space sprites and one
// rectangle in the far bucket of the main primitive list.
#include <algorithm>
#include <cmath>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx08_fields.h"
#include "game/effect/fx08_flare.h"

namespace fx08 {

namespace {

// Counts flares and flashes down in their step routines and turns the counters into sprite packets
// in the shared draw routine. An instance's first step makes it visible, names the draw routine
// and sets its life; later steps change fade, life or alpha, which the draw reads. Flares also
// share one work record: set-up copies the style's rows and fade steps into it, and each draw that
// gets past projection places the element centres anew, since another flare may have moved them.
constexpr uint16_t kFlareLife = 48;
constexpr uint16_t kFlashLife = 20;
constexpr uint8_t kFlashAlpha = 79;
constexpr uint8_t kFlashBlend = 4;
constexpr uint32_t kBucket = 1022;
constexpr int32_t kCentre = 2048;
// Half the diagonal of the 512 x 224 screen.
const float kHalfDiagonal = std::sqrt(78080.0f);

constexpr uint32_t kSpritePrim = 0x116;  // sprite, textured, UV
constexpr uint32_t kFillPrim = 0x46;     // sprite, blended
constexpr uint32_t kAbe = 0x40;
constexpr uint32_t kSpriteBytes = 48;
constexpr uint32_t kFillBytes = 32;
constexpr int32_t kFlashX0 = 1792, kFlashY0 = 1936, kFlashWidth = 512, kFlashHeight = 224;
constexpr uint32_t kFlashZ = 0xffff;

FlareWork g_work;

// Packs x into bits 0-15, y into 16-31 and z into 32-63. The masks keep a negative coordinate from
// spilling into its neighbour.
uint64_t gs_xyz(int32_t x, int32_t y, uint32_t z) {
  return (uint32_t(x) & 0xffff) | (uint64_t(uint32_t(y) & 0xffff) << 16) | uint64_t(z) << 32;
}

// The element centres for a light projected at (sx, sy) in whole pixels.
void place_elements(const EffectInstance* e, int32_t sx, int32_t sy) {
  const int32_t dx = kCentre - sx, dy = kCentre - sy;
  const float length = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy));
  const float t = std::min(length, kHalfDiagonal);
  // With half set, the spread no longer depends on how far the light is from the centre, only the
  // direction does.
  const float along = FlareFields{const_cast<EffectInstance*>(e)}.half() ? kHalfDiagonal / 2 : t;
  for (FlareElement& el : g_work.elements) {
    int32_t ox = 0, oy = 0;
    if (t != 0) {
      // Elements lie on the line from the light through the centre. A light at (1948, 2048) has dx
      // = 100; with distance 100, s is about 35.8 and ox is 114, so the element lands at x 2062,
      // 14 pixels past the centre.
      const float s = along / kHalfDiagonal * el.row.distance;
      ox = int32_t(float(dx) * s * 3.2f) / 100;
      oy = int32_t(float(dy) * s * 3.2f) / 100;
    }
    el.x = sx + ox;
    el.y = sy + oy;
  }
}

// The light in whole pixels of the drawing space; false when it projects off screen.
bool light_on_screen(const EffectInstance* e, int32_t& sx, int32_t& sy, uint32_t& z) {
  effect_draw::Screen s;
  if (!effect_draw::project(s, e->position, e->depth_bias)) return false;
  // Projected x and y carry 4 fraction bits, dropped here and put back by the * 16 when packets
  // are written.
  sx = s.p.x >> 4;
  sy = s.p.y >> 4;
  z = uint32_t(s.p.z);
  return true;
}

void sprite(const EffectInstance* e, const FlareElement& el, const FlareShift& shift,
            uint32_t alpha, const effect_draw::Blend& blend, uint32_t z) {
  const uint32_t frame = frame_list_first(e, uint32_t(el.row.list));
  effect_draw::Blob blob;
  // The frame, data and image lookups come before the allocation, so a failed one uses no packet
  // space.
  if (!frame || !effect_draw::blob_of(e, blob)) return;
  const EffectImageRecord* image = effect_draw::image_of(blob, frame);
  if (!image) return;
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(kSpriteBytes));
  if (!r) return;
  // The shifts squash the sprite per axis: size 64 with shift 1 gives a half width of 32, so 64
  // pixels across, against 128 with shift 0.
  const int32_t hw = el.row.size >> shift.x, hh = el.row.size >> shift.y;
  const uint32_t colour = (el.row.colour & 0xffffff) | alpha << 24;
  std::memset(r, 0, kSpriteBytes);
  effect_draw::record_head_textured(r, 0, blend, colour, e->texture.addr, e->palette);
  effect_draw::put32(r + 4, prim_control(8, 5, blend.selector, kSpritePrim | kAbe));
  effect_draw::put_xy(r + 24, image->u, image->v);
  effect_draw::put_xy(r + 28, image->u + image->width, image->v + image->height);
  const uint64_t xyz = gs_xyz((el.x - hw) * 16, (el.y - hh) * 16, z);
  std::memcpy(r + 32, &xyz, 8);
  effect_draw::put16(r + 40, uint16_t(2 * hw * 16));
  effect_draw::put16(r + 42, uint16_t(2 * hh * 16));
  prim_list_insert(&g_PrimLists[kPrimListMain], r, kBucket);
}

void flare_draw(EffectInstance* e) {
  FlareFields f{e};
  int32_t sx, sy;
  uint32_t z;
  // Leaving here skips the hold count below, so a flare whose light is off screen keeps its hold.
  if (!light_on_screen(e, sx, sy, z)) return;
  place_elements(e, sx, sy);
  effect_draw::Blend blend;
  if (!effect_draw::blend_of(e->blend, blend)) return;
  const uint8_t style = f.style() < kFlareStyles ? f.style() : 0;
  // The hold is counted once a drawn frame; the frame that counts it to 0 still shows full rows.
  const bool held = f.hold() != 0;
  if (held) --f.hold();
  for (uint32_t i = 0; i < kFlareElements; ++i) {
    const FlareElement& el = g_work.elements[i];
    const int32_t row_alpha = int32_t(el.row.colour >> 24);
    // Clamped before the cast, as a negative alpha would turn into a huge one. A row alpha of 100
    // has fade step 10: 70 at fade 3, and 0 from fade 10 on.
    const uint32_t a =
        held ? uint32_t(row_alpha) : uint32_t(std::max(0, row_alpha - el.fade_step * f.fade()));
    sprite(e, el, FlareShiftTable[style][i], a, blend, z);
  }
}

void flash_draw(EffectInstance* e) {
  effect_draw::Blend blend;
  if (!effect_draw::blend_of(e->blend, blend)) return;
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(kFillBytes));
  if (!r) return;
  std::memset(r, 0, kFillBytes);
  effect_draw::record_head(r, 0, blend, 0x7f7f7f | uint32_t(FlareFields{e}.flash_alpha()) << 24);
  effect_draw::put32(r + 4, prim_control(6, 3, blend.selector, kFillPrim));
  // The corner 1792, 1936 plus half of 512 x 224 is 2048, 2048, so the rectangle is centred in the
  // drawing space.
  const uint64_t xyz = gs_xyz(kFlashX0 * 16, kFlashY0 * 16, kFlashZ);
  std::memcpy(r + 16, &xyz, 8);
  effect_draw::put16(r + 24, uint16_t(kFlashWidth * 16));
  effect_draw::put16(r + 26, uint16_t(kFlashHeight * 16));
  prim_list_insert(&g_PrimLists[kPrimListMain], r, kBucket);
}

}  // namespace

FlareWork& flare_work() { return g_work; }

void flare_setup(EffectInstance* e) {
  const uint8_t style = FlareFields{e}.style();
  // An unknown style leaves the work record as the previous flare set it.
  if (style >= kFlareStyles) return;
  for (uint32_t i = 0; i < kFlareElements; ++i) {
    FlareElement& el = g_work.elements[i];
    el.row = FlareStyleTable[style][i];
    // At least 1, or a row with alpha below 10 would not fade. The slowest case, alpha 19 with
    // step 1, is gone in 19 steps, well within the flare's life.
    el.fade_step = std::max<int32_t>(1, int32_t(el.row.colour >> 24) / 10);
  }
  int32_t sx, sy;
  uint32_t z;
  if (light_on_screen(e, sx, sy, z)) place_elements(e, sx, sy);
}

void flare_step(EffectInstance* e) {
  FlareFields f{e};
  if (e->state[0] == 0) {
    e->flags |= kEffectVisible;
    e->draw = effect_routine_id(fx08_flare_draw);
    e->blend = 0;
    f.set_life(kFlareLife);
    flare_setup(e);
    e->state[0] = 1;
    return;
  }
  // Fade and life stand still during the hold, which the draw routine counts down; the 48 steps
  // start after it.
  if (f.hold() != 0) return;
  f.set_fade(uint16_t(f.fade() + 1));
  f.set_life(uint16_t(f.life() - 1));
  if (f.life() == 0) kill(e);
}

void flash_step(EffectInstance* e) {
  FlareFields f{e};
  if (e->state[0] == 0) {
    e->flags |= kEffectVisible;
    e->draw = effect_routine_id(fx08_flare_draw);
    e->blend = kFlashBlend;
    f.set_life(kFlashLife);
    f.flash_alpha() = kFlashAlpha;
    e->state[0] = 1;
    return;
  }
  // Tested before the decrement, so the flash is killed one update after its life reaches 0.
  if (f.life() == 0) {
    kill(e);
    return;
  }
  f.set_life(uint16_t(f.life() - 1));
  uint8_t& a = f.flash_alpha();
  // Stepping by 1 from 6 down keeps the byte from wrapping: 79 falls to 1 in thirteen steps and to
  // 0 in the fourteenth, before the 20 steps are over.
  if (a > 6)
    a -= 6;
  else if (a > 0)
    --a;
}

}  // namespace fx08

void fx08_flare_draw(EffectInstance* e) {
  if (fx08::kind_of(e) == 0)
    fx08::flare_draw(e);
  else
    fx08::flash_draw(e);
}
