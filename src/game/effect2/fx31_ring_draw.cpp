// The ground ring's drawing: a textured band between two circles seen from both sides, a low
// wavy wall standing on it in two passes, and for kind 0 a dark disc under it.
#include <algorithm>
#include <climits>

#include "base/calc.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect2/fx31_internal.h"
#include "game/effect2/fx31_ring.h"

namespace {

using namespace effect_draw;
using namespace fx31::ring;

constexpr int32_t kPoints = 32, kPointStep = 128;
constexpr float kRingLift = 4.5f, kDiscLift = 3.0f;
constexpr float kOuter = 1.09f, kInner = 0.91f;
constexpr float kWallHeight = 0.18f, kWallBase = 0.75f, kWallWave = 0.136f;
constexpr int16_t kBandBias = -20, kWallBias = -10, kDiscBias = 0;
constexpr uint32_t kRingRgb = 0x787050;  // red 0x50, green 0x70, blue 0x78
constexpr uint8_t kRingBlend = 0, kDiscBlend = 1;

// The band's texture: two texel columns in turn along the ring, its v across.
constexpr float kBandV0 = 224.5f / 256.0f, kBandV1 = 255.5f / 256.0f;
constexpr float kBandU[2][2] = {{0.0f, 31.0f / 256.0f}, {32.0f / 256.0f, 63.0f / 256.0f}};

// The wall: four strips of eight segments, two passes with their own v rows.
constexpr int32_t kStrips = 4, kStripSegments = 8;
constexpr float kWallV[2][2] = {{148.0f / 256.0f, 129.0f / 256.0f},
                                {168.0f / 256.0f, 148.5f / 256.0f}};
constexpr uint32_t kStqVertexBytes = 24;

struct Rows {
  QuadVertex a[kPoints], b[kPoints], c[kPoints], d[kPoints];
};

QuadVertex projected(const Vec4& p, int16_t bias) {
  QuadVertex v{};
  v.ok = project(v.s, p, bias);
  return v;
}

// The wave of the wall's top at one point: w = sin 3u / 3 + sin 2u / 2 + sin u.
float wave(int32_t u) {
  u &= kAngleMask;
  return calc_sin(3 * u) * 0.3333f + calc_sin(2 * (u & 0x7ff)) * 0.5f + calc_sin(u);
}

void project_rows(const EffectInstance* e, Rows& r) {
  const Vec4 c{e->position.x, e->position.y + kRingLift, e->position.z, 1.0f};
  const float radius = fx31::ring::radius(e);
  for (int32_t i = 0; i < kPoints; ++i) {
    const int32_t a = (e->angle_y + kPointStep * i) & kAngleMask;
    const float s = calc_sin(a), k = calc_cos(a);
    auto at = [&](float scale, float y) {
      return Vec4{c.x + scale * radius * s, y, c.z + scale * radius * k, 1.0f};
    };
    r.a[i] = projected(at(kOuter, c.y), kBandBias);
    r.b[i] = projected(at(kInner, c.y), kBandBias);
    r.c[i] = projected(at(1.0f, c.y), kWallBias);
    const float top =
        c.y + kWallHeight * radius * (kWallBase + kWallWave * wave(e->rotation + 8 * a));
    r.d[i] = projected(at(1.0f, top), kWallBias);
  }
}

// False when the frame arena is full.
bool band(const EffectInstance* e, const Blend& blend, uint32_t colour, Rows& r) {
  for (int32_t i = 0; i < kPoints; ++i) {
    const int32_t j = (i + 1) % kPoints;
    QuadVertex* ai = &r.a[i];
    QuadVertex* bi = &r.b[i];
    QuadVertex* aj = &r.a[j];
    QuadVertex* bj = &r.b[j];
    if (!(ai->ok && bi->ok && aj->ok && bj->ok)) continue;
    const float u0 = kBandU[i & 1][0], u1 = kBandU[i & 1][1];
    const float us[4] = {u1, u1, u0, u0}, vs[4] = {kBandV0, kBandV1, kBandV0, kBandV1};
    // The second quad takes the same corners backwards, so the band shows from both sides.
    QuadVertex* orders[2][4] = {{ai, bi, aj, bj}, {bj, aj, bi, ai}};
    for (QuadVertex* const* order : orders) {
      QuadVertex x[4];
      const QuadVertex* px[4];
      for (int k = 0; k < 4; ++k) {
        x[k] = *order[k];
        x[k].u = us[k];
        x[k].v = vs[k];
        px[k] = &x[k];
      }
      if (!quad_record_look(colour, e->texture.addr, blend, e->palette, px, 4, deepest(px, 4)))
        return false;
    }
  }
  return true;
}

// One strip of the wall: point pairs (row C, row D) from point 8q on, up to the first segment
// with a point that did not project. False when the frame arena is full.
bool wall_strip(const EffectInstance* e, const Blend& blend, uint32_t colour, const Rows& r,
                int32_t q, int32_t pass) {
  int32_t pairs = 0;
  for (int32_t k = 0; k <= kStripSegments; ++k) {
    const int32_t i = (kStripSegments * q + k) % kPoints;
    if (!(r.c[i].ok && r.d[i].ok)) break;
    ++pairs;
  }
  if (pairs < 2) return true;
  const uint32_t vertices = uint32_t(2 * pairs);
  const uint32_t bytes = kHeaderBytes + kStqVertexBytes * vertices;
  uint8_t* rec = record_room(bytes);
  if (rec == nullptr) return false;
  record_head_textured(rec, kCodeStqStrip | size_field(2 * vertices), blend, colour,
                       e->texture.addr, e->palette);
  const bool nearest = q == 1 || q == 2;
  int32_t depth = nearest ? INT32_MAX : INT32_MIN;
  uint8_t* v = rec + kHeaderBytes;
  for (int32_t k = 0; k < pairs; ++k) {
    const int32_t i = (kStripSegments * q + k) % kPoints;
    const float u = float(k) / float(kStripSegments);
    for (int32_t row = 0; row < 2; ++row) {
      const Screen& s = (row == 0 ? r.c[i] : r.d[i]).s;
      put_xy(v, s.p.x, s.p.y);
      put32(v + 4, uint32_t(s.p.z));
      put32(v + 8, colour);
      putf(v + 12, s.q);
      putf(v + 16, u * s.q);
      putf(v + 20, kWallV[pass][row] * s.q);
      depth = nearest ? std::min(depth, s.p.z) : std::max(depth, s.p.z);
      v += kStqVertexBytes;
    }
  }
  record_done((bytes + 15) & ~15u);
  record_insert(rec, depth);
  return true;
}

}  // namespace

void fx31_ground_ring_draw(EffectInstance* e) {
  if (e->parameters[kRingAlpha] != 0) fx31_ring_mesh_draw(e);
  if (e->parameters[kDiscAlpha] != 0) fx31_shadow_disc_draw(e);
}

void fx31_ring_mesh_draw(EffectInstance* e) {
  Blend blend;
  if (!blend_of(kRingBlend, blend)) return;
  const uint32_t colour = kRingRgb | uint32_t(e->parameters[kRingAlpha]) << 24;
  Rows r;
  project_rows(e, r);
  if (!band(e, blend, colour, r)) return;
  for (int32_t pass = 0; pass < 2; ++pass)
    for (int32_t q = 0; q < kStrips; ++q)
      if (!wall_strip(e, blend, colour, r, q, pass)) return;
}

void fx31_shadow_disc_draw(EffectInstance* e) {
  Blend blend;
  if (!blend_of(kDiscBlend, blend)) return;
  const Vec4 c{e->position.x, e->position.y + kDiscLift, e->position.z, 1.0f};
  Screen centre;
  if (!project(centre, c, kDiscBias)) return;
  const float radius = fx31::ring::radius(e);
  Screen rim[kPoints];
  bool ok[kPoints];
  for (int32_t i = 0; i < kPoints; ++i) {
    const int32_t a = e->angle_y + kPointStep * i;
    ok[i] = project(rim[i], Vec4{c.x + radius * calc_sin(a), c.y, c.z + radius * calc_cos(a), 1.0f},
                    kDiscBias);
  }
  const uint32_t black = uint32_t(e->parameters[kDiscAlpha]) << 24;
  for (int32_t i = 0; i < kPoints; ++i) {
    const int32_t j = (i + 1) % kPoints;
    if (!(ok[i] && ok[j])) continue;
    const int32_t depth = std::min({rim[i].p.z, rim[j].p.z, centre.p.z});
    if (!flat_triangle(blend, rim[i], rim[j], centre, black, depth)) return;
  }
}
