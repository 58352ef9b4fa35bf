// The waves' shapes: a flat disc, a flat ring, an upright band and dome or sphere bands, each a
// row of point pairs around the wave's position drawn as strip segments into the frame packet
// arena; a segment with a point off screen is left out.
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/fx08_custom_fields.h"

namespace fx08 {
namespace {

using namespace effect_draw;

// Builds a wave's shape afresh on each draw from its current radius, opening angle and fields. The
// kind picks a builder that fills two rows of points on the stack; the rows are then cut into
// four-point strips, which are projected, written to the packet arena and inserted by depth. An
// off-screen segment leaves a gap while the others go on, but a full arena ends the shape.
constexpr uint8_t kDome = 0, kDisc = 1, kRing = 2, kBand = 4, kSphere = 5;
constexpr uint32_t kPairs = 30;
constexpr int32_t kFlatStep = 141;
constexpr uint32_t kRoundPairs = 15;
constexpr int32_t kRoundStep = 292;
constexpr float kLift = 10.0f;
constexpr float kRingHalfWidth = 30.0f;
constexpr float kBandInset = 7.0f, kBandHeight = 50.0f;
constexpr uint32_t kTexturedVertex = 24;

struct Point {
  Vec4 at;
  float u, v;
  uint32_t colour;
};

struct Projected {
  Screen s;
  bool ok;
};

// The angle of pair k of n: k steps, the last one closing the circle.
int32_t pair_angle(uint32_t k, uint32_t n, int32_t step) {
  // 29 steps of 141 make 4089, so the last pair is set to 4096 to meet the first without a gap.
  // With 15 pairs, 14 steps of 292 would stop at 4088 in the same way.
  return k + 1 < n ? int32_t(k) * step : 4096;
}

// The horizontal direction from the position toward the camera.
int32_t toward_camera(const EffectInstance* e) {
  const Vec4& eye = g_EffectDrawContext.eye;
  // The x difference comes first because around() puts the sine on x and the cosine on z, with
  // angle 0 along +z.
  return int32_t(angle12(std::atan2(eye.x - e->position.x, eye.z - e->position.z)));
}

Vec4 around(const EffectInstance* e, int32_t angle, float radius, float height) {
  return Vec4{e->position.x + calc_sin(angle) * radius, e->position.y + height,
              e->position.z + calc_cos(angle) * radius, 1};
}

// One segment: pairs (a0, b0) and (a1, b1) as a four-point strip; false when the arena is full.
bool segment(const EffectInstance* e, const Blend& blend, bool textured, const Point* p[4]) {
  Projected s[4];
  int32_t depth = 0;
  for (int i = 0; i < 4; ++i) {
    s[i].ok = project(s[i].s, p[i]->at, e->depth_bias) && fits16(s[i].s);
    // True lets row() carry on with the next segment; nothing has been reserved in the arena at
    // this point.
    if (!s[i].ok) return true;
    // The strip is filed under the largest z of its four points.
    depth = std::max(depth, s[i].s.p.z);
  }
  const uint32_t head = textured ? kHeaderBytes : kStripHead;
  const uint32_t vertex = textured ? kTexturedVertex : kStripVertex;
  const uint32_t bytes = head + 4 * vertex;
  uint8_t* r = record_room(bytes);
  if (!r) return false;
  if (textured)
    record_head_textured(r, kCodeStqStrip | size_field(8), blend, 0, e->texture.addr, e->palette);
  else
    record_head(r, kCodeShadedStrip | size_field(4), blend, 0);
  uint8_t* v = r + head;
  for (int i = 0; i < 4; ++i, v += vertex) {
    put_xy(v, s[i].s.p.x, s[i].s.p.y);
    put32(v + 4, uint32_t(s[i].s.p.z));
    put32(v + 8, p[i]->colour);
    if (textured) {
      putf(v + 12, s[i].s.q);
      // u and v are multiplied by the q stored beside them, which keeps the texture in perspective
      // across the segment.
      putf(v + 16, s[i].s.q * p[i]->u);
      putf(v + 20, s[i].s.q * p[i]->v);
    } else {
      put32(v + 12, 0);
    }
  }
  // The size counts in whole units of 16 bytes, so 100 bytes would take 112.
  record_done((bytes + 15) & ~15u);
  record_insert(r, depth);
  return true;
}

// A row of pairs drawn segment by segment.
bool row(const EffectInstance* e, const Blend& blend, bool textured, const Point* outer,
         const Point* inner, uint32_t n) {
  for (uint32_t k = 0; k + 1 < n; ++k) {
    // Outer and inner points alternate, the zigzag order in which a strip's two triangles cover
    // the quad.
    const Point* p[4] = {&outer[k], &inner[k], &outer[k + 1], &inner[k + 1]};
    if (!segment(e, blend, textured, p)) return false;
  }
  return true;
}

void disc(const EffectInstance* e, const Blend& blend, float radius) {
  Point rim[kPairs], centre[kPairs];
  const int32_t start = toward_camera(e);
  for (uint32_t k = 0; k < kPairs; ++k) {
    rim[k] = {around(e, start + pair_angle(k, kPairs, kFlatStep), radius, kLift), 0, 0, e->colour};
    // At radius 0 the angle has no effect, so the centre points coincide and each segment narrows
    // to a triangle.
    centre[k] = {around(e, 0, 0, kLift), 0, 0, e->colour};
  }
  row(e, blend, false, rim, centre, kPairs);
}

void ring(const EffectInstance* e, const Blend& blend, float radius) {
  Point outer[kPairs], inner[kPairs];
  for (uint32_t k = 0; k < kPairs; ++k) {
    const int32_t a = pair_angle(k, kPairs, kFlatStep);
    // u swings between 0 and 0.25, so neighbouring segments show the same piece of texture
    // mirrored and their edges match.
    const float u = (k & 1) ? 0.25f : 0.0f;
    outer[k] = {around(e, a, radius + kRingHalfWidth, kLift), u, 0.876f, e->colour};
    inner[k] = {around(e, a, radius - kRingHalfWidth, kLift), u, 0.99f, e->colour};
  }
  row(e, blend, true, outer, inner, kPairs);
}

void band(const EffectInstance* e, const Blend& blend, float radius, uint8_t variant) {
  Point low[kPairs], high[kPairs];
  // The two variants use neighbouring strips of the texture, about 0.501 to 0.578 and 0.578 to
  // 0.656.
  const float v0 = variant ? 0.578126f : 0.501f, v1 = variant ? 0.65625f : 0.578125f;
  for (uint32_t k = 0; k < kPairs; ++k) {
    const int32_t a = pair_angle(k, kPairs, kFlatStep);
    const float u = float(k) / 29.0f;
    low[k] = {around(e, a, radius - kBandInset, 0), u, v1, e->colour};
    high[k] = {around(e, a, radius - kBandInset, kBandHeight), u, v0, e->colour};
  }
  row(e, blend, true, low, high, kPairs);
}

void latitude_ring(const EffectInstance* e, int32_t start, uint32_t d, float radius, float v,
                   float column, uint32_t colour, Point* out) {
  // Each ring is an eighth of the opening angle above the one before. Fully open at 1024 that is
  // 128, so ring 8 stands at a quarter turn and closes to a point at the top; at 0 the rings lie
  // on one another.
  const int32_t lat = int32_t(d) * (e->angle_y / 8);
  const float across = calc_cos(lat) * radius, up = calc_sin(lat) * radius;
  for (uint32_t m = 0; m < kRoundPairs; ++m)
    out[m] = {around(e, start + pair_angle(m, kRoundPairs, kRoundStep), across, up),
              float(m) * column, v, colour};
}

void rounded(const EffectInstance* e, const Blend& blend, float radius, uint8_t kind,
             uint8_t variant, uint8_t wave_alpha) {
  const uint32_t bands = kind == kDome ? 8 : 16;
  const float column = kind == kDome ? 0.2f : 0.1f;
  const float top = variant ? 0.25f : 0.5f;
  const int32_t start = toward_camera(e);
  const uint32_t rgb = e->colour & 0x00ffffffu;
  Point lower[kRoundPairs], upper[kRoundPairs];
  for (uint32_t b = 0; b < bands; ++b) {
    // A wave alpha of 79 drops by 9 a band: 70 at the rim, 61 next and 7 at band 7. Band 8 would
    // get -2, which ends the loop.
    const int32_t a = int32_t(wave_alpha) - int32_t(b + 1) * (wave_alpha >> 3);
    if (a <= 0) break;
    const uint32_t colour = rgb | uint32_t(a) << 24;
    latitude_ring(e, start, b, radius, top - float(b) / 32.0f, column, colour, lower);
    latitude_ring(e, start, b + 1, radius, top - float(b + 1) / 32.0f, column, colour, upper);
    if (!row(e, blend, true, lower, upper, kRoundPairs)) return;
  }
}

}  // namespace
}  // namespace fx08

void fx08_wave_draw(EffectInstance* e) {
  using namespace fx08;
  const uint8_t kind = kind_of(e);
  // Entry 1 matches the draw_kind that a spark sets for itself.
  if (kind == 3) {
    EffectDrawTable[1](e);
    return;
  }
  effect_draw::Blend blend{};
  if (!effect_draw::blend_of(e->blend, blend)) return;
  const WaveFields f{e};
  switch (kind) {
    case kDisc:
      disc(e, blend, f.radius());
      break;
    case kRing:
      ring(e, blend, f.radius());
      break;
    case kBand:
      band(e, blend, f.radius(), f.variant());
      break;
    case kDome:
    case kSphere:
      rounded(e, blend, f.radius(), kind, f.variant(), f.wave_alpha());
      break;
    default:
      break;
  }
}
