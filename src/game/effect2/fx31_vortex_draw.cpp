// The vortex's drawing (rows of sprites twisted into a turning spiral over a glowing ground disc)
// and the curtain band's (a soft curved strip a quarter of a circle wide).
#include <algorithm>
#include <climits>

#include "base/calc.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx31_draw.h"
#include "game/effect2/fx31_internal.h"
#include "game/effect2/fx31_vortex.h"

namespace {

using namespace effect_draw;
using namespace fx31::vortex;

constexpr uint16_t kSpriteSize = 144;
// With 10 rows shown, row 9 has top 0 and gets alpha 0, row 4 has top 5 and gets five sixths, and
// rows 3 down to 0 keep full alpha. A single shown row is therefore fully transparent.
constexpr int32_t kFadingRows = 6;
// 32 points of 128 angle units make 4096, one whole turn, so changing one value means changing the
// other or the disc gains a gap or an overlap.
constexpr int32_t kDiscPoints = 32, kDiscStep = 128;
constexpr int16_t kDiscBias = -20;
constexpr float kOuterShare = 1.6f;

// 17 points bound 16 strips of 64 units, 1024 in all, which is a quarter turn; starting 512 before
// angle_y centres the band on it.
constexpr int32_t kBandRows = 5, kBandPoints = 17, kBandStep = 64, kBandHalf = 512;
constexpr float kBandHeights[kBandRows] = {0.5f, 0.25f, 0.0f, -0.25f, -0.5f};
// Sixteen steps of 128 reach 2048, half a turn, so the sine climbs from 0 at the first point to 1
// at point 8 and falls back to 0 at the last.
constexpr int32_t kBandLift = 128;

// The alpha is not clamped: a value above 255 loses its upper bits in the shift, so callers keep
// it within 0 to 255.
uint32_t with_alpha(uint32_t rgb, int32_t a) { return (rgb & 0x00ffffffu) | uint32_t(a) << 24; }

void rows(EffectInstance* e, int32_t shown, float g) {
  const uint32_t n = e->parameters[kSprites];
  const int32_t twist = fx2::param_s8(e, kTwist), counter = e->parameters[kFrameCounter];
  const int32_t alpha = fx2::alpha(e);
  const Vec4 base = e->position;
  for (int32_t t = 0; t < shown; ++t) {
    const int32_t top = shown - 1 - t;
    const int32_t a = top < kFadingRows ? alpha * top / kFadingRows : alpha;
    const float y = base.y + kRowHeight * float(t);
    // With no sprites the loop body is skipped, which also keeps 4096 / n from dividing by zero.
    for (uint32_t w = 0; w < n; ++w) {
      const int32_t u = e->angle_y + t * twist + int32_t(w) * int32_t(4096 / n);
      const Vec4 at{base.x + g * calc_sin(u), y, base.z + g * calc_cos(u), 1.0f};
      // Row 1, sprite 2 and counter 5 give 1 + 8 + 5 = 14. Raising the counter by one hands each
      // row the colour the row above it had, so the colours run down the spiral.
      const uint32_t rgb = kSpriteColours[((t & 31) + 4 * int32_t(w & 31) + counter) & 31];
      // The angle grows with the row and may pass a full turn or be negative; the mask brings it
      // back to 0 to 4095 before it is narrowed.
      fx31::sprite_at(e, at, e->frame.get(), with_alpha(rgb, a), kSpriteSize, uint16_t(u & 0xfff),
                      e->depth_bias, true);
    }
  }
}

void ground_disc(const EffectInstance* e, float g) {
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  const int16_t bias = int16_t(e->depth_bias + kDiscBias);
  const Vec4& p = e->position;
  Screen centre;
  // Every inner triangle shares the centre, so when it cannot be projected the whole disc is
  // dropped, the outer ring included.
  if (!project(centre, p, bias)) return;
  Screen inner[kDiscPoints], outer[kDiscPoints];
  bool in_ok[kDiscPoints], out_ok[kDiscPoints];
  for (int32_t i = 0; i < kDiscPoints; ++i) {
    const float s = calc_sin(kDiscStep * i), c = calc_cos(kDiscStep * i);
    in_ok[i] = project(inner[i], Vec4{p.x + g * s, p.y, p.z + g * c, 1.0f}, bias);
    const float r = g * kOuterShare;
    out_ok[i] = project(outer[i], Vec4{p.x + r * s, p.y, p.z + r * c, 1.0f}, bias);
  }
  const uint32_t colour =
      with_alpha(kGlowColours[e->parameters[kFrameCounter] & 31], fx2::alpha(e));
  for (int32_t i = 0; i < kDiscPoints; ++i) {
    const int32_t j = (i + 1) % kDiscPoints;
    if (in_ok[i] && in_ok[j] && out_ok[i] && out_ok[j]) {
      const Screen s[4] = {inner[i], outer[i], inner[j], outer[j]};
      // The inner edge carries the glow and the outer edge is 0, so the ring fades out between the
      // radius and 1.6 times it.
      const uint32_t colours[4] = {colour, 0, colour, 0};
      const int32_t depth = std::max({s[0].p.z, s[1].p.z, s[2].p.z, s[3].p.z});
      if (!fx31::shaded_quad(blend, s, colours, depth)) return;
    }
    // The triangle needs only the inner points, so it can still be drawn when an outer point
    // failed and its ring piece was skipped.
    if (in_ok[i] && in_ok[j]) {
      const int32_t depth = std::max({centre.p.z, inner[i].p.z, inner[j].p.z});
      if (!flat_triangle(blend, centre, inner[i], inner[j], colour, depth)) return;
    }
  }
}

}  // namespace

void fx31_vortex_draw(EffectInstance* e) {
  const int32_t shown = fx2::param_s16(e, kRowsShown);
  if (shown <= 0) return;
  // The radius follows the rows shown, so the spiral and its disc widen together as rows are
  // added.
  const float g = radius_share(e) * fx2::param_float(e, kRadius);
  rows(e, shown, g);
  if (!(e->parameters[kOptions] & kNoDisc)) ground_disc(e, g);
}

void fx31_band_draw(EffectInstance* e) {
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  const float radius = fx2::param_float(e, kRadius), height = fx2::param_float(e, kHeight);
  const Vec4& p = e->position;
  // The whole grid is projected first because neighbouring quads share corners; the second pass
  // only picks from it.
  Screen s[kBandRows][kBandPoints];
  bool ok[kBandRows][kBandPoints];
  uint32_t colours[kBandRows][kBandPoints];
  const int32_t alpha = fx2::alpha(e);
  for (int32_t row = 0; row < kBandRows; ++row)
    for (int32_t k = 0; k < kBandPoints; ++k) {
      const int32_t a = e->angle_y - kBandHalf + kBandStep * k;
      const Vec4 at{p.x + radius * calc_sin(a), p.y + height * kBandHeights[row],
                    p.z + radius * calc_cos(a), 1.0f};
      ok[row][k] = project(s[row][k], at, e->depth_bias);
      const bool edge = row == 0 || row == kBandRows - 1;
      // The top and bottom rows are transparent and the three between follow the sine along the
      // arc: with alpha 200, point 4 gets about 141 and point 8 the full 200.
      colours[row][k] =
          with_alpha(e->colour, edge ? 0 : int32_t(float(alpha) * calc_sin(kBandLift * k)));
    }
  for (int32_t row = 0; row + 1 < kBandRows; ++row)
    for (int32_t k = 0; k + 1 < kBandPoints; ++k) {
      if (!(ok[row][k] && ok[row + 1][k] && ok[row][k + 1] && ok[row + 1][k + 1])) continue;
      // Corners go in pairs, upper then lower at one point and the same at the next, and the
      // colours below must keep that order.
      const Screen q[4] = {s[row][k], s[row + 1][k], s[row][k + 1], s[row + 1][k + 1]};
      const uint32_t c[4] = {colours[row][k], colours[row + 1][k], colours[row][k + 1],
                             colours[row + 1][k + 1]};
      const int32_t depth = std::max({q[0].p.z, q[1].p.z, q[2].p.z, q[3].p.z});
      if (!fx31::shaded_quad(blend, q, c, depth)) return;
    }
}
