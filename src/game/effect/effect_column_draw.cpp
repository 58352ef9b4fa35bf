// The light column's bands between rings of 32 points, as shaded or texture-mapped strips.
#include "game/effect/effect_column_draw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/calc.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_draw_records.h"

namespace {

using namespace effect_draw;

constexpr uint32_t kPoints = 32;
// 32 points at 128 units make 4096, one full turn.
constexpr int32_t kPointSpacing = 128;
constexpr uint32_t kStrips = 4;
// Four strips of 8 segments cover the 32 points. A full strip uses 9 point pairs, because
// neighbouring strips share the pair on their common edge.
constexpr uint32_t kSegments = 8;
constexpr uint32_t kRgb = 0x00ffffff;

constexpr uint32_t kCodePlain = kCodeShadedStrip;
constexpr uint32_t kCodeTextured = kCodeStqStrip;
constexpr uint32_t kPlainHead = kStripHead, kPlainVertex = kStripVertex;
// Six words for each textured vertex: packed x and y, z, colour, q, and the two texture
// coordinates already multiplied by q.
constexpr uint32_t kTexturedHead = kHeaderBytes, kTexturedVertex = 24;
// v on the lower and the upper ring of the two textured passes of a band.
constexpr float kTextureV[2][2] = {{0.4375f, 0.0f}, {1.0f, 0.5625f}};

// Blend mode 1 of the shared table.
Blend column_blend() {
  Blend b{};
  blend_of(1, b);
  return b;
}

struct RingPoint {
  IVec4 screen;
  float q;
  bool visible;
};

// One colour serves the whole ring, so the fade runs only between rings, never around them.
struct Ring {
  RingPoint point[kPoints];
  uint32_t colour;
};

void project(const EffectInstance* e, float radius, float height, Ring& ring) {
  for (uint32_t k = 0; k < kPoints; ++k) {
    // The instance's own angle is the start, so turning the instance turns the strip seams with
    // it.
    const int32_t a = e->angle_y + kPointSpacing * int32_t(k);
    const Vec4 p{e->position.x + calc_sin(a) * radius, e->position.y + height,
                 e->position.z + calc_cos(a) * radius, 1.0f};
    RingPoint& r = ring.point[k];
    r.visible = calc_trans_pers_clip(r.screen, p, CameraClipMatrix, &r.q, 0) != 0;
  }
}

// The points of one strip that can be drawn: from 2 (a strip needs its first two pairs) up to 9,
// or 0 when the first two pairs are not visible on both rings.
uint32_t strip_points(const Ring& lower, const Ring& upper, uint32_t first) {
  uint32_t n = 0;
  for (; n <= kSegments; ++n) {
    // The wrap closes the ring: the last strip starts at 24, and its ninth pair is 24 + 8 = 32,
    // which is point 0 again.
    const uint32_t k = (first + n) % kPoints;
    // Stops at the first pair with a hidden point. Later pairs of this strip are left out even if
    // visible, since skipping one would join points that are not neighbours.
    if (!lower.point[k].visible || !upper.point[k].visible) break;
  }
  return n >= 2 ? n : 0;
}

// The record at the cursor is passed and the cursor kept on a 16-byte boundary.
void commit(uint8_t* record, uint32_t bytes, int32_t depth) {
  // Rounds up to whole quadwords, for example 148 to 160 bytes.
  record_done((bytes + 15) & ~15u);
  record_insert(record, depth);
}

void put_screen(uint8_t* at, const IVec4& s) {
  put_xy(at, s.x, s.y);
  put32(at + 4, uint32_t(s.z));
}

// False when the arena is full.
bool plain_strip(const Ring& lower, const Ring& upper, uint32_t first, uint32_t points) {
  const uint32_t vertices = 2 * points;
  const uint32_t bytes = kPlainHead + kPlainVertex * vertices;
  uint8_t* r = record_room(bytes);
  if (!r) return false;
  record_head(r, kCodePlain | size_field(vertices), column_blend(), 0);
  int32_t depth = 0;
  uint8_t* v = r + kPlainHead;
  for (uint32_t n = 0; n < points; ++n) {
    const uint32_t k = (first + n) % kPoints;
    // Lower then upper for each point gives the zigzag order a triangle strip needs.
    for (const Ring* ring : {&lower, &upper}) {
      const RingPoint& p = ring->point[k];
      put_screen(v, p.screen);
      put32(v + 8, ring->colour);
      // The whole strip is inserted at one depth, the largest screen z of its vertices.
      depth = std::max(depth, p.screen.z);
      v += kPlainVertex;
    }
  }
  commit(r, bytes, depth);
  return true;
}

bool textured_strip(const EffectInstance* e, const Ring& lower, const Ring& upper, uint32_t first,
                    uint32_t points, float v_lower, float v_upper) {
  const uint32_t vertices = 2 * points;
  const uint32_t bytes = kTexturedHead + kTexturedVertex * vertices;
  uint8_t* r = record_room(bytes);
  if (!r) return false;
  // The size field counts two units for each vertex here, against one in the plain strip.
  record_head_textured(r, kCodeTextured | size_field(2 * vertices), column_blend(), 0,
                       e->texture.addr, 0);
  int32_t depth = 0;
  uint8_t* v = r + kTexturedHead;
  for (uint32_t n = 0; n < points; ++n) {
    const uint32_t k = (first + n) % kPoints;
    // Runs from 0 to 1 over a full strip, so the texture repeats four times around the column. A
    // strip cut short keeps the same scale and just ends earlier.
    const float u = float(n) / float(kSegments);
    for (const Ring* ring : {&lower, &upper}) {
      const RingPoint& p = ring->point[k];
      const float t = ring == &lower ? v_lower : v_upper;
      put_screen(v, p.screen);
      put32(v + 8, ring->colour);
      putf(v + 12, p.q);
      // Multiplied by q for perspective-correct mapping; the GS divides by the interpolated q
      // again.
      putf(v + 16, p.q * u);
      putf(v + 20, p.q * t);
      depth = std::max(depth, p.screen.z);
      v += kTexturedVertex;
    }
  }
  commit(r, bytes, depth);
  return true;
}

}  // namespace

void effect_column_draw(EffectInstance* e, const ColumnShape& shape, bool textured) {
  const uint32_t a = e->colour >> 24;
  const uint32_t bands = shape.bands;
  // The textured column starts at three quarters of the instance's alpha, so 128 becomes 96.
  const uint32_t base_alpha = textured ? a * 3u / 4u : a;
  const uint32_t rgb = e->colour & kRgb;
  Ring rings[2];
  Ring* lower = &rings[0];
  Ring* upper = &rings[1];
  // The base ring is projected once, before the loop, because each band needs its lower ring
  // ready.
  project(e, shape.radius, 0.0f, *lower);
  lower->colour = rgb | base_alpha << 24;
  for (uint32_t j = 0; j < bands; ++j) {
    project(e, shape.radius, shape.direction * shape.spacing * float(j + 1), *upper);
    // With 4 bands and a base alpha of 128 the upper rings get 96, 64, 32 and 0. Multiplying
    // before dividing keeps the integer steps exact, and with no bands the loop never reaches the
    // division.
    upper->colour = rgb | (base_alpha * (bands - j - 1) / bands) << 24;
    const uint32_t passes = textured ? 2 : 1;
    // Both textured passes draw the same geometry and differ only in the range of v they use.
    for (uint32_t pass = 0; pass < passes; ++pass) {
      for (uint32_t s = 0; s < kStrips; ++s) {
        const uint32_t first = kSegments * s;
        const uint32_t points = strip_points(*lower, *upper, first);
        if (!points) continue;
        const bool ok = textured ? textured_strip(e, *lower, *upper, first, points,
                                                  kTextureV[pass][0], kTextureV[pass][1])
                                 : plain_strip(*lower, *upper, first, points);
        // A full arena ends the whole column; strips already committed stay in the frame.
        if (!ok) return;
      }
    }
    // The upper ring becomes the next band's lower one with its points and colour kept, so each
    // ring is projected once; the other buffer is then overwritten.
    std::swap(lower, upper);
  }
}
