// The draws of em19's ring (the dome of each wave, the dark disc and the band at its rim) and of
// its warp columns. Each projects its points, skips a polygon with a corner that failed, and ends
// for the frame when the frame arena has no room for the next record.
#include <algorithm>
#include <cstring>

#include "base/calc.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_draw_records.h"
#include "game/special/em19_fx.h"
#include "sdk/vu0_math.h"

using namespace effect_draw;

namespace {

constexpr uint8_t kRingWave = 8, kRingDisc = 9, kRingBand = 10, kWarpColumn = 20;
constexpr int32_t kColumnSprites = 20;
constexpr uint16_t kColumnSpriteSize = 104;
constexpr uint32_t kColumnColours[kColumnSprites] = {
    0x00100d, 0x000f0c, 0x000f0b, 0x000f0a, 0x000f09, 0x000f08, 0x000f07,
    0x000f06, 0x000f05, 0x000f05, 0x000f05, 0x000f05, 0x000f05, 0x010f05,
    0x020f04, 0x040f04, 0x050f03, 0x060f02, 0x080f02, 0x090f01};
constexpr int32_t kBands = 8, kLongitudes = 15, kLongitudeStep = 292;
constexpr int32_t kSegments = 30, kSegmentStep = 141;
constexpr int kStrips[3] = {4, 5, 5};
constexpr float kFlatLift = 10.0f, kBandHalfWidth = 30.0f;

float cur_radius(const EffectInstance* e) {
  float r;
  std::memcpy(&r, e->parameters + 24, sizeof r);
  return r;
}
uint8_t second(const EffectInstance* e) { return e->parameters[13]; }
uint8_t band_alpha(const EffectInstance* e) { return e->parameters[14]; }

// The closing point of a turn lies at angle 0 again.
int32_t turn_angle(int32_t k, int32_t count, int32_t step) { return k == count - 1 ? 0 : k * step; }

Vec4 around(const Vec4& centre, const Vec4& d, int32_t yaw) {
  const float c = calc_cos(yaw), s = calc_sin(yaw);
  return Vec4{centre.x + d.x * c + d.z * s, centre.y + d.y, centre.z - d.x * s + d.z * c, 1.0f};
}

// The horizontal direction from the centre toward the camera, scaled.
Vec4 toward_camera(const Vec4& centre, float scale) {
  const Vec4& eye = g_EffectDrawContext.eye;
  float dx = eye.x - centre.x, dz = eye.z - centre.z;
  const float len = Vu0SqrtAbs(dx * dx + dz * dz);
  if (len == 0.0f) {
    dx = 0.0f;
    dz = 1.0f;
  } else {
    dx /= len;
    dz /= len;
  }
  return Vec4{dx * scale, 0.0f, dz * scale, 0.0f};
}

QuadVertex vertex(const Vec4& p, float u, float v, int32_t bias) {
  QuadVertex q{};
  q.ok = project(q.s, p, bias) && fits16(q.s);
  q.u = u;
  q.v = v;
  return q;
}

uint32_t with_alpha(uint32_t colour, uint32_t a) {
  return (colour & 0x00ffffffu) | (a & 0xff) << 24;
}

void dome(EffectInstance* e, const Blend& blend) {
  const float r = cur_radius(e);
  const Vec4 d = toward_camera(e->position, r);
  const int32_t sweep = e->angle_y;
  const float b = second(e) ? 0.25f : 0.5f;
  const uint8_t alpha = band_alpha(e);
  for (int32_t j = 0; j < kBands; ++j) {
    const int32_t a0 = (sweep / kBands) * j, a1 = (sweep / kBands) * (j + 1);
    const uint32_t colour = with_alpha(e->colour, uint32_t(alpha - (alpha / 8) * (j + 1)));
    const float v0 = b - float(j) / 32.0f, v1 = b - float(j + 1) / 32.0f;
    const auto edge = [&](int32_t a, int32_t k) {
      const Vec4 p{d.x * calc_cos(a), r * calc_sin(a), d.z * calc_cos(a), 0.0f};
      return around(e->position, p, turn_angle(k, kLongitudes, kLongitudeStep));
    };
    int32_t k = 0;
    for (int strip : kStrips) {
      for (int q = 0; q < strip; ++q, ++k) {
        const float u0 = 0.2f * float(q), u1 = 0.2f * float(q + 1);
        const QuadVertex c[4] = {vertex(edge(a0, k), u0, v0, e->depth_bias),
                                 vertex(edge(a0, k + 1), u1, v0, e->depth_bias),
                                 vertex(edge(a1, k), u0, v1, e->depth_bias),
                                 vertex(edge(a1, k + 1), u1, v1, e->depth_bias)};
        if (!(c[0].ok && c[1].ok && c[2].ok && c[3].ok)) continue;
        const QuadVertex* x[4] = {&c[0], &c[1], &c[2], &c[3]};
        if (!quad_record_look(colour, e->texture.addr, blend, e->palette, x, 4, deepest(x, 4)))
          return;
      }
    }
  }
}

// The disc: 30 rim points joined with the centre, one flat polygon a segment.
void disc(EffectInstance* e, const Blend& blend) {
  const Vec4 centre{e->position.x, e->position.y + kFlatLift, e->position.z, 1.0f};
  const Vec4 d = toward_camera(e->position, cur_radius(e));
  Screen mid{};
  if (!project(mid, centre, e->depth_bias)) return;
  for (int32_t k = 0; k < kSegments; ++k) {
    Screen a{}, c{};
    const bool ok =
        project(a, around(centre, d, turn_angle(k, kSegments + 1, kSegmentStep)), e->depth_bias) &&
        project(c, around(centre, d, turn_angle(k + 1, kSegments + 1, kSegmentStep)),
                e->depth_bias);
    if (!ok) continue;
    const int32_t depth = std::min(mid.p.z, std::min(a.p.z, c.p.z));
    if (!flat_triangle(blend, mid, a, c, e->colour, depth)) return;
  }
}

// The band: an annulus 60 wide about the radius, one textured quad a segment.
void band(EffectInstance* e, const Blend& blend) {
  const Vec4 centre{e->position.x, e->position.y + kFlatLift, e->position.z, 1.0f};
  const float r = cur_radius(e);
  const Vec4 inner = toward_camera(e->position, r - kBandHalfWidth);
  const Vec4 outer = toward_camera(e->position, r + kBandHalfWidth);
  for (int32_t k = 0; k < kSegments; ++k) {
    const int32_t y0 = turn_angle(k, kSegments + 1, kSegmentStep);
    const int32_t y1 = turn_angle(k + 1, kSegments + 1, kSegmentStep);
    const QuadVertex c[4] = {vertex(around(centre, inner, y0), 0.0f, 0.876f, e->depth_bias),
                             vertex(around(centre, outer, y0), 0.0f, 0.99f, e->depth_bias),
                             vertex(around(centre, inner, y1), 0.25f, 0.876f, e->depth_bias),
                             vertex(around(centre, outer, y1), 0.25f, 0.99f, e->depth_bias)};
    if (!(c[0].ok && c[1].ok && c[2].ok && c[3].ok)) continue;
    const QuadVertex* x[4] = {&c[0], &c[1], &c[2], &c[3]};
    if (!quad_record_look(e->colour, e->texture.addr, blend, e->palette, x, 4, deepest(x, 4)))
      return;
  }
}

// The column: 20 turned sprites up a spindle-shaped helix, brightest in the middle, fading in
// with the column's timer. Each is the column's own turned sprite drawn at the sprite's place and
// look, the instance's fields restored after.
void column(EffectInstance* e) {
  uint16_t timer;
  std::memcpy(&timer, e->parameters, sizeof timer);
  const int32_t level = std::min(2 * int32_t(timer), 127) / 7;
  const Vec4 base = e->position;
  const uint32_t colour = e->colour;
  const uint16_t scale = e->scale, rotation = e->rotation;
  for (int32_t i = 0; i < kColumnSprites; ++i) {
    const int32_t angle = e->angle_y + 64 * (i + 1);
    const float radius = 100.0f * calc_sin(108 * i);
    e->position = Vec4{base.x + calc_sin(angle) * radius, base.y + 10.0f * float(i),
                       base.z + calc_cos(angle) * radius, 1.0f};
    const int32_t weight = i < 6 ? i : i <= 14 ? 12 : 20 - i;
    const uint32_t alpha = uint32_t(std::min(level * weight, 127));
    e->colour = with_alpha(kColumnColours[i], alpha);
    e->scale = kColumnSpriteSize;
    e->rotation = uint16_t(angle & 0xfff);
    effect_draw_sprite_b(e);
  }
  e->position = base;
  e->colour = colour;
  e->scale = scale;
  e->rotation = rotation;
}

}  // namespace

void em19fx_draw(EffectInstance* e) {
  Blend blend{};
  if (!blend_of(e->blend, blend)) return;
  switch (uint8_t(e->id >> 24)) {
    case kRingWave:
      dome(e, blend);
      break;
    case kRingDisc:
      disc(e, blend);
      break;
    case kRingBand:
      band(e, blend);
      break;
    case kWarpColumn:
      column(e);
      break;
    default:
      break;
  }
}
